#include "statistics/table_rows_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace sky {
namespace {

// The headless commands' one line for a table they cannot read: the window's caption and text,
// and for a file that cannot be opened the system's reason instead of the window's form.
TEST(TableRowsFileTest, ATableThatCannotBeReadGivesTheLoadMessageInOneLine) {
  test::TempFolder dir("sky_table_rows");
  struct Case {
    const char* name;
    std::string bytes;  // none: no file at all
    std::string line;
  };
  const std::vector<Case> cases = {
      // The system's reason without the file's name, which the caller puts before the line.
      {"missing.evt", "",
       "Ошибка при открытии Файла! Возможно, файл  занят другим приложением. (No such file or "
       "directory)"},
      {"short.evt", std::string(3, '\1'), "Ошибка чтения файла: Невозможно открыть файл"},
      {"zero.evt", std::string(4, '\0') + '\1' + "1",
       "Ошибка в структуре файла: Количество записей в файле - 0, невозможно открыть файл."},
      {"truncated.evt", std::string("\2\0\0\0\1", 5) + "1",
       "Ошибка чтения файла: Невозможно открыть файл"},
  };
  for (const Case& c : cases) {
    const auto path = dir.path() / c.name;
    if (!c.bytes.empty()) std::ofstream(path, std::ios::binary) << c.bytes;
    EventRows rows{EventRow{}};
    std::string message;
    EXPECT_FALSE(ReadTableRows(path, rows, &message)) << c.name;
    EXPECT_EQ(message.substr(0, c.line.size()), c.line) << c.name;
    if (c.line.back() == '(')
      EXPECT_EQ(message.back(), ')') << "the reason closes the line";
    else
      EXPECT_EQ(message, c.line) << c.name;
    EXPECT_EQ(rows.size(), 1u) << "rows untouched: " << c.name;
  }
}

}  // namespace
}  // namespace sky
