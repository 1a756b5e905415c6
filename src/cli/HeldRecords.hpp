// Records held back, with their outcomes, until the points of the whole batch have been shifted
// to another datum in one call: each kept in storage of its own, as the reader's views last
// only until its next record.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Records.hpp"
#include "cli/Writers.hpp"

namespace carter::cli {

class HeldRecords {
 public:
  explicit HeldRecords(std::size_t capacity) : capacity_(capacity) {}

  // Keeps a copy of the record, its outcome and where it was read (for its message).
  void Add(const Record& record, const Outcome& outcome, std::string where) {
    if (count_ == held_.size()) held_.emplace_back();
    Held& held = held_[count_++];
    held.line = record.line;
    held.fields.assign(record.fields.begin(), record.fields.end());
    held.problem = record.problem;
    held.converted = outcome.converted;
    held.hasPoint = outcome.hasPoint;
    held.latitude = outcome.latitude;
    held.longitude = outcome.longitude;
    held.carter = outcome.carter;
    held.error = outcome.error;
    held.id = outcome.id ? std::optional<std::string>(*outcome.id) : std::nullopt;
    held.rest = outcome.rest;
    held.blank = outcome.blank;
    held.where = std::move(where);
  }

  std::size_t Size() const { return count_; }
  bool Full() const { return count_ >= capacity_; }
  void Clear() { count_ = 0; }

  // The record and outcome held at index, as views of the storage kept.
  void Get(std::size_t index, Record& record, Outcome& outcome) const {
    const Held& held = held_[index];
    record.line = held.line;
    record.fields.assign(held.fields.begin(), held.fields.end());
    record.problem = held.problem;
    outcome.converted = held.converted;
    outcome.hasPoint = held.hasPoint;
    outcome.latitude = held.latitude;
    outcome.longitude = held.longitude;
    outcome.carter = held.carter;
    outcome.error = held.error;
    outcome.id.reset();
    if (held.id) outcome.id = *held.id;
    outcome.rest = held.rest;
    outcome.blank = held.blank;
  }
  const std::string& Where(std::size_t index) const { return held_[index].where; }

 private:
  struct Held {
    std::size_t line = 0;
    std::vector<std::string> fields;
    std::string problem;
    bool converted = false;
    bool hasPoint = false;
    double latitude = 0;
    double longitude = 0;
    std::string carter;
    std::string error;
    std::optional<std::string> id;
    std::string rest;
    bool blank = false;
    std::string where;
  };
  std::size_t capacity_;
  // Storage reused from batch to batch; the first count_ are held.
  std::vector<Held> held_;
  std::size_t count_ = 0;
};

}  // namespace carter::cli
