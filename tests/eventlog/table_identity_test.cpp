/*
 * Checks how a table's path determines the name of its audio folder, and what identity the unnamed
 * table gets in a given start folder. The folder name is the file name without its last extension,
 * and the unnamed table is recognised by its exact file name.
 */
#include "eventlog/table_identity.h"

#include <gtest/gtest.h>

#include <string>

namespace sky {
namespace {

struct FolderNameCase {
  std::string path;
  std::string folder;
};

class AudioFolderNameTest : public ::testing::TestWithParam<FolderNameCase> {};

TEST_P(AudioFolderNameTest, IsTheFileNameLessItsLastExtension) {
  EXPECT_EQ(AudioFolderName(GetParam().path), GetParam().folder) << GetParam().path;
}

// Slash, backslash and a drive colon all end the folder part, on any platform. Only the last
// extension goes, so "a.b.evt" gives "a.b", while a name that is nothing but ".evt" is kept whole
// and "x." loses its dot.
INSTANTIATE_TEST_SUITE_P(
    Cases, AudioFolderNameTest,
    ::testing::Values(FolderNameCase{"C:\\obs\\night.evt", "night"},
                      FolderNameCase{"/home/obs/a.b.evt", "a.b"}, FolderNameCase{"abc", "abc"},
                      FolderNameCase{".evt", ".evt"}, FolderNameCase{"/obs/.evt", ".evt"},
                      FolderNameCase{"C:x.evt", "x"}, FolderNameCase{"d.ir\\x", "x"},
                      FolderNameCase{"d.ir/x", "x"}, FolderNameCase{"x.", "x"},
                      FolderNameCase{"noname.evt", "noname"}, FolderNameCase{"Ночь.evt", "Ночь"},
                      FolderNameCase{"", ""}));

TEST(TableIdentityTest, UnnamedTableLivesInTheStartFolder) {
  const TableIdentity identity = UnnamedTableIdentity("/obs");
  EXPECT_EQ(identity.StartDir, "/obs");
  EXPECT_EQ(identity.TableDir, "/obs");
  EXPECT_EQ(identity.TableFileName, "noname.evt");
  EXPECT_EQ(identity.AudioFolder, std::filesystem::path("/obs") / "noname");
  EXPECT_EQ(identity.TablePath(), std::filesystem::path("/obs") / "noname.evt");
  EXPECT_EQ(identity.TableName(), "noname");
  EXPECT_TRUE(identity.IsUnnamed());

  TableIdentity named = identity;
  // Changing the case of the extension is enough to make it an ordinary table.
  named.TableFileName = "noname.EVT";
  EXPECT_FALSE(named.IsUnnamed()) << "the unnamed table is told by the exact file name";
}

}  // namespace
}  // namespace sky
