// Datums through PROJ, carter's PROJ module: the CRS of an EPSG code, and the operation PROJ
// chooses between two of them for Kentucky's area, applied to many points in one call.
#include <proj.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "cli/DatumModule.hpp"

namespace carter::cli {

namespace {

// Kentucky's extent in degrees, the area PROJ chooses the operation for.
constexpr double KentuckyWest = -89.58333333;
constexpr double KentuckySouth = 36.5;
constexpr double KentuckyEast = -81.93333333;
constexpr double KentuckyNorth = 39.16666667;

struct ContextDeleter {
  void operator()(PJ_CONTEXT* context) const { proj_context_destroy(context); }
};
struct ObjectDeleter {
  void operator()(PJ* object) const { proj_destroy(object); }
};
struct ListDeleter {
  void operator()(PJ_OBJ_LIST* list) const { proj_list_destroy(list); }
};
using Context = std::unique_ptr<PJ_CONTEXT, ContextDeleter>;
using Object = std::unique_ptr<PJ, ObjectDeleter>;

// A context of its own, quiet: carter says what went wrong in its own words.
Context NewContext() {
  // The context must outlive every PJ made with it, so holders declare it before their objects and
  // destruction in reverse order takes it last.
  Context context(proj_context_create());
  if (context) proj_log_level(context.get(), PJ_LOG_NONE);
  return context;
}

std::string ErrorOf(PJ_CONTEXT* context) {
  // The text belongs to PROJ, so it is copied into the returned string while the context still
  // exists.
  const char* text = proj_context_errno_string(context, proj_context_errno(context));
  return text != nullptr ? text : "unknown error";
}

std::string EpsgText(int code) {
  return "EPSG:" + std::to_string(code);
}

// The accuracy as people read it: "14 m", "0.15 m", "unknown".
std::string AccuracyText(double metres) {
  // PROJ gives a negative number when it does not know the accuracy.
  if (metres < 0) return "unknown accuracy";
  char text[32];
  std::snprintf(text, sizeof text, "accuracy %g m", metres);
  return text;
}

// The operation's name without the axis swaps that PROJ puts around it.
std::string OperationName(const PJ* operation) {
  // The name is cut at each " + " and the steps that are not axis swaps are joined again: "axis
  // order change (2D) + NAD27 to NAD83 (1) + axis order change (2D)" becomes "NAD27 to NAD83 (1)".
  // A null name gives an empty result.
  const char* name = proj_get_name(operation);
  std::string_view rest = name != nullptr ? name : "";
  std::string result;
  constexpr std::string_view Joint = " + ";
  while (!rest.empty()) {
    const std::size_t end = rest.find(Joint);
    const std::string_view step = rest.substr(0, end);
    // 17 is the length of "axis order change"; what follows it in the step, such as "(2D)", does
    // not matter.
    if (step.substr(0, 17) != "axis order change") {
      if (!result.empty()) result += Joint;
      result += step;
    }
    // Without a further joint, rest must be emptied by hand: npos plus the joint's length would
    // wrap round to a small offset and the loop would go on.
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + Joint.size());
  }
  return result;
}

// An operation PROJ knows for Kentucky but cannot use for want of a grid.
struct MissingGridOperation {
  std::string name;
  double accuracy = -1;
  std::vector<std::string> grids;
};

// The most accurate operation between the two CRSs whose area holds Kentucky's middle and that
// cannot be used because a grid is missing; nullopt when there is none.
std::optional<MissingGridOperation> BestWantingGrid(PJ_CONTEXT* context, const PJ* from,
                                                    const PJ* to) {
  // The factory context carries the search's settings. It is freed as soon as the list exists,
  // because the list does not depend on it.
  PJ_OPERATION_FACTORY_CONTEXT* factory = proj_create_operation_factory_context(context, nullptr);
  if (factory == nullptr) return std::nullopt;
  proj_operation_factory_context_set_area_of_interest(context, factory, KentuckyWest, KentuckySouth,
                                                      KentuckyEast, KentuckyNorth);
  // This lets in operations that cover just a part of Kentucky; the test against its middle below
  // narrows them down again.
  proj_operation_factory_context_set_spatial_criterion(context, factory,
                                                       PROJ_SPATIAL_CRITERION_PARTIAL_INTERSECTION);
  // With this setting PROJ lists operations as if the grids its database knows were installed, so
  // those wanting a grid appear in the list instead of being dropped.
  proj_operation_factory_context_set_grid_availability_use(context, factory,
                                                           PROJ_GRID_AVAILABILITY_KNOWN_AVAILABLE);
  std::unique_ptr<PJ_OBJ_LIST, ListDeleter> list(
      proj_create_operations(context, from, to, factory));
  proj_operation_factory_context_destroy(factory);
  if (!list) return std::nullopt;
  // The middle comes to about longitude -85.758 and latitude 37.833.
  const double middleLongitude = (KentuckyWest + KentuckyEast) / 2;
  const double middleLatitude = (KentuckySouth + KentuckyNorth) / 2;
  std::optional<MissingGridOperation> best;
  const int count = proj_list_get_count(list.get());
  for (int i = 0; i < count; ++i) {
    const Object operation(proj_list_get(context, list.get(), i));
    // An operation that can be instantiated is one PROJ can already use, so it is no candidate
    // here.
    if (!operation || proj_coordoperation_is_instantiable(context, operation.get()) != 0) continue;
    const double accuracy = proj_coordoperation_get_accuracy(context, operation.get());
    // Unknown accuracy cannot be ranked and is passed over. On a tie the earlier entry stays: of
    // 0.5, 0.15 and 0.15 the second is kept.
    if (accuracy < 0 || (best && best->accuracy <= accuracy)) continue;
    double west = 0, south = 0, east = 0, north = 0;
    // An operation whose area of use PROJ cannot tell stays a candidate.
    if (proj_get_area_of_use(context, operation.get(), &west, &south, &east, &north, nullptr) &&
        !(west <= middleLongitude && middleLongitude <= east && south <= middleLatitude &&
          middleLatitude <= north)) {
      continue;
    }
    MissingGridOperation wanting{OperationName(operation.get()), accuracy, {}};
    const int grids = proj_coordoperation_get_grid_used_count(context, operation.get());
    for (int g = 0; g < grids; ++g) {
      const char* shortName = nullptr;
      int available = 0;
      if (proj_coordoperation_get_grid_used(context, operation.get(), g, &shortName, nullptr,
                                            nullptr, nullptr, nullptr, nullptr, &available) &&
          available == 0 && shortName != nullptr) {
        wanting.grids.emplace_back(shortName);
      }
    }
    // An operation that is unusable for some reason other than a missing grid is not kept, so a
    // result always names at least one grid, which the wording in Report relies on.
    if (!wanting.grids.empty()) best = std::move(wanting);
  }
  return best;
}

// An operation ready to use together with the context it lives in. Shift records which operation
// PROJ really used, and Report turns that record into lines; better_ is worked out once, before
// construction, and does not change.
class ProjShift final : public DatumShift {
 public:
  ProjShift(Context context, Object operation, std::string title,
            std::optional<MissingGridOperation> better)
      : context_(std::move(context)),
        operation_(std::move(operation)),
        title_(std::move(title)),
        better_(std::move(better)) {}

  void Shift(double* latitudes, double* longitudes, std::size_t count) override {
    if (count == 0) return;
    constexpr auto Stride = sizeof(double);
    // Clears an error left by an earlier batch, so that it does not carry over into this one.
    proj_errno_reset(operation_.get());
    // Longitudes go in as x and latitudes as y because carter_proj_shift normalized the operation
    // to that order. The arrays are separate, so the stride is one double; z and time are absent.
    // PROJ writes the results over the input.
    proj_trans_generic(operation_.get(), PJ_FWD, longitudes, Stride, count, latitudes, Stride,
                       count, nullptr, 0, 0, nullptr, 0, 0);
    // A point that cannot be shifted comes back as HUGE_VAL.
    for (std::size_t i = 0; i < count; ++i) {
      // One bad coordinate spoils the pair: both are set to NaN, so a caller may test either one.
      if (!std::isfinite(latitudes[i]) || !std::isfinite(longitudes[i]) ||
          std::fabs(latitudes[i]) == HUGE_VAL || std::fabs(longitudes[i]) == HUGE_VAL) {
        latitudes[i] = longitudes[i] = std::numeric_limits<double>::quiet_NaN();
      }
    }
    // The operation may hold several candidates from which PROJ picks by point, so the one used is
    // known only after a transformation. What is recorded is the last one of this batch. The
    // object returned is a new one, which Object frees.
    const Object used(proj_trans_get_last_used_operation(operation_.get()));
    if (used) {
      usedName_ = OperationName(used.get());
      usedAccuracy_ = proj_coordoperation_get_accuracy(context_.get(), used.get());
      ballpark_ = proj_coordoperation_has_ballpark_transformation(context_.get(), used.get()) != 0;
    }
  }

  std::vector<std::string> Report() override {
    // Only a change from the last reported name counts: batches using A, A, B, A, each followed by
    // a call, give lines the first, third and fourth time. Before any operation has been recorded
    // the name is empty and nothing is said.
    if (usedName_.empty() || usedName_ == reported_) return {};
    reported_ = usedName_;
    std::vector<std::string> report;
    report.push_back("carter: " + title_ + " by PROJ's operation " + usedName_ + ", " +
                     (ballpark_ ? "a ballpark of unknown accuracy" : AccuracyText(usedAccuracy_)));
    // A ballpark or unknown accuracy always yields to a known better one; otherwise the missing
    // one must be strictly more accurate, so 0.15 m against 14 m warns and equal figures do not.
    if (better_ && (ballpark_ || usedAccuracy_ < 0 || better_->accuracy < usedAccuracy_)) {
      std::string grids;
      std::string commands;
      // For grids a.tif and b.tif this builds "a.tif and b.tif" and "'projsync --file a.tif';
      // 'projsync --file b.tif'".
      for (const std::string& grid : better_->grids) {
        grids += (grids.empty() ? "" : " and ") + grid;
        commands += (commands.empty() ? "'" : "; '") + ("projsync --file " + grid) + "'";
      }
      report.push_back("carter: warning: PROJ's more accurate " + better_->name + " (" +
                       AccuracyText(better_->accuracy) + ") needs " +
                       (better_->grids.size() == 1 ? "the grid " : "the grids ") + grids +
                       (better_->grids.size() == 1 ? ", which is" : ", which are") +
                       " not installed (not in Debian's proj-data)");
      report.push_back(std::string("carter: install ") +
                       (better_->grids.size() == 1 ? "it with " : "them with ") + commands +
                       " (package proj-bin), or set PROJ_NETWORK=ON to let PROJ fetch grids as "
                       "needed");
    } else if (ballpark_) {
      // Reached only when better_ is empty, as a ballpark with a better operation takes the branch
      // above; there is no grid to advise installing.
      report.push_back("carter: warning: PROJ knows no transformation from " + title_ +
                       " for Kentucky, only this ballpark, which may be off by tens of metres "
                       "or more");
    }
    return report;
  }

 private:
  // Must stay declared before operation_: members are destroyed in reverse order, and the
  // operation needs its context until it is gone.
  Context context_;
  Object operation_;
  std::string title_;
  std::optional<MissingGridOperation> better_;
  // The three used fields describe the latest recorded operation and are set together by Shift;
  // usedName_ is empty until then.
  std::string usedName_;
  double usedAccuracy_ = -1;
  bool ballpark_ = false;
  std::string reported_;
};

}  // namespace

// The program compares this with its own version before it calls the other two entry points, since
// they pass C++ types whose layout both sides must share.
const char* carter_proj_version() {
  return CARTER_VERSION;
}

// The datum is filled in only after every check has passed; on false it is left as it was.
bool carter_proj_datum(int code, std::string_view text, Datum& datum, std::string& problem) {
  const Context context = NewContext();
  const Object crs(proj_create(context.get(), EpsgText(code).c_str()));
  if (!crs) {
    problem = "--datum " + std::string(text) + ": PROJ knows no CRS " + EpsgText(code);
    return false;
  }
  const PJ_TYPE type = proj_get_type(crs.get());
  // Tested apart from the other types so that the user learns which kind of CRS to take instead: a
  // 3D one is geographic too, and the general message would mislead.
  if (type == PJ_TYPE_GEOGRAPHIC_3D_CRS) {
    problem = "--datum " + std::string(text) + ": " + EpsgText(code) +
              " has ellipsoidal heights, which carter neither reads nor writes; take its "
              "geographic 2D CRS (such as EPSG:4326 for WGS 84)";
    return false;
  }
  if (type != PJ_TYPE_GEOGRAPHIC_2D_CRS) {
    const char* name = proj_get_name(crs.get());
    problem = "--datum " + std::string(text) + ": " + EpsgText(code) + " (" +
              (name != nullptr ? name : "?") +
              ") is no geographic CRS of latitudes and longitudes; --datum takes one such as "
              "EPSG:4269 (NAD83)";
    return false;
  }
  datum.epsg = code;
  // The name follows the code, not the text: "epsg:4269" becomes "NAD83", and "epsg:4258" becomes
  // "EPSG:4258".
  datum.name = code == Nad83Code ? "NAD83" : code == Wgs84Code ? "WGS84" : EpsgText(code);
  const char* name = proj_get_name(crs.get());
  datum.crsName = name != nullptr ? name : datum.name;
  // Keeps the WKT on one line. The string PROJ returns belongs to crs, so it is copied into the
  // datum before crs is destroyed.
  const char* const options[] = {"MULTILINE=NO", nullptr};
  const char* wkt = proj_as_wkt(context.get(), crs.get(), PJ_WKT1_GDAL, options);
  datum.wkt = wkt != nullptr ? wkt : "";
  return true;
}

DatumShift* carter_proj_shift(const Datum& from, const Datum& to, std::string& problem) {
  Context context = NewContext();
  const Object source(proj_create(context.get(), EpsgText(from.epsg).c_str()));
  const Object target(proj_create(context.get(), EpsgText(to.epsg).c_str()));
  PJ_AREA* area = proj_area_create();
  proj_area_set_bbox(area, KentuckyWest, KentuckySouth, KentuckyEast, KentuckyNorth);
  // Declared after the context, so that on the failing return it is destroyed first.
  Object operation;
  if (source && target) {
    operation.reset(
        proj_create_crs_to_crs_from_pj(context.get(), source.get(), target.get(), area, nullptr));
  }
  proj_area_destroy(area);
  // Longitude first, latitude second, whatever order the CRSs give their axes.
  if (operation) operation.reset(proj_normalize_for_visualization(context.get(), operation.get()));
  // One test covers each way to fail: a CRS that PROJ cannot create, no operation between the two,
  // and an operation that cannot be normalized.
  if (!operation) {
    problem = "PROJ has no operation from " + from.name + " to " + to.name + ": " +
              ErrorOf(context.get());
    return nullptr;
  }
  // Needs the context and both CRSs, so it runs before the context is moved into the shift.
  std::optional<MissingGridOperation> better =
      BestWantingGrid(context.get(), source.get(), target.get());
  // The caller takes ownership; DatumShift::Between wraps the pointer in a unique_ptr at once.
  return new ProjShift(std::move(context), std::move(operation), from.name + " to " + to.name,
                       std::move(better));
}

}  // namespace carter::cli
