// KML results: text escaped for XML and kept valid UTF-8; a document read back by GDAL's ogrinfo,
// its converted and failed records in their two folders.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "RunProgram.hpp"
#include "cli/Kml.hpp"

namespace {

using carter::cli::Outcome;
using carter::cli::Record;

TEST(Kml, XmlText) {
  // The expected text splits its literals before "b" because b is a hex digit and would otherwise
  // be read as part of the \xBF escape.
  const struct {
    // A std::string, since one case holds a zero byte and gives its length, 6, explicitly; a plain
    // C string would end after the "a".
    std::string text;
    std::string xml;
  } cases[] = {
      {"plain 1200FNL", "plain 1200FNL"},
      {"a<b>&\"c'", "a&lt;b&gt;&amp;&quot;c&apos;"},
      {"M\xC3\xBCller", "M\xC3\xBCller"},  // UTF-8 kept
      {"M\xFCller", "M\xEF\xBF\xBDller"},  // a Latin-1 byte replaced
      {std::string("a\0b\x01\tc", 6),
       "a\xEF\xBF\xBD"
       "b\xEF\xBF\xBD\tc"},  // controls XML forbids
  };
  for (const auto& c : cases) {
    std::string out;
    carter::cli::AppendXmlText(out, c.text);
    EXPECT_EQ(out, c.xml) << c.text;
  }
}

TEST(Kml, ReadBackByGdal) {
  if (carter::test::ShellOutput("command -v ogrinfo").empty())
    GTEST_SKIP() << "ogrinfo (gdal-bin) is not installed";
  carter::cli::WriterSettings settings;
  carter::cli::OutputText kml;
  const auto writer = carter::cli::MakeKmlWriter(settings, kml);
  writer->Begin({"API", "carter", "note"});
  Record record;
  Outcome outcome;
  record.fields = {"16-001-00001", "1200FNL 300FEL 10-C-23", "Smith & Sons <east>"};
  outcome.converted = outcome.hasPoint = true;
  outcome.latitude = 36.730118;
  outcome.longitude = -87.584371;
  outcome.carter = record.fields[1];
  // Only this record gets an id, and the id becomes its Name. The two after it have none and are
  // named by their carter text.
  outcome.id = record.fields[0];
  writer->Write(record, outcome);
  record.fields = {"16-001-00002", "10-C-92 1200FNL 300FEL", ""};
  // Resets the flags, the point and the id of the first record, so that this one carries nothing
  // but its text and its error.
  outcome = {};
  outcome.carter = record.fields[1];
  outcome.error = "Error: 5-minute section number, 92, out of range";
  writer->Write(record, outcome);
  record.fields = {"00123", "10-C-23 1200FNL 300FEL", ""};
  // A converted record after a failed one: the layer "Converted" must still count 2 features, so
  // the folder follows the outcome and not the order of writing.
  outcome.converted = outcome.hasPoint = true;
  outcome.latitude = 36.5;
  outcome.longitude = 88.0;  // west, whatever sign the input gave
  outcome.carter = record.fields[1];
  outcome.error = {};
  writer->Write(record, outcome);
  writer->End();

  const std::string path = ::testing::TempDir() + "carter-kml-test.kml";
  // The temporary stream is closed at the end of this statement, so the whole document is on disk
  // before ogrinfo opens it.
  std::ofstream(path, std::ios::binary) << kml.View();
  const std::string info = carter::test::ShellOutput("ogrinfo -ro -al " + path + " 2>&1");
  // The output is already held in info, so the file can go before the checks, and a failed check
  // leaves nothing behind.
  std::remove(path.c_str());
  for (const char* line : {
           "Layer name: Converted",
           "Feature Count: 2",
           "  Name (String) = 16-001-00001",
           "  API (String) = 16-001-00001",
           "  note (String) = Smith & Sons <east>",
           "  POINT (-87.584371 36.730118)",
           "  Name (String) = 10-C-23 1200FNL 300FEL",
           "  POINT (-88 36.5)",
           "Layer name: Not converted",
           "Feature Count: 1",
           "  Name (String) = 10-C-92 1200FNL 300FEL",
           "  description (String) = Error: 5-minute section number, 92, out of range",
           "  error (String) = Error: 5-minute section number, 92, out of range",
           "ID[\"EPSG\",4326]]",
       }) {
    // The note comes back as "Smith & Sons <east>", which shows that the escapes written for & and
    // < are undone by an XML reader.
    EXPECT_NE(info.find(line), std::string::npos) << line << "\n" << info;
  }
  EXPECT_EQ(info.find("ERROR"), std::string::npos) << info;
}

}  // namespace
