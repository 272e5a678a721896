// A strict reader of the Prometheus text exposition format (version 0.0.4), for tests of the
// files a monitoring system reads: it refuses anything a scraper could misread (a sample before
// its TYPE, a family split in two, a repeated HELP, TYPE or sample, a bad name, label or value,
// a missing final line end, a carriage return), and gives the families it read. Counters, gauges
// and untyped metrics only.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace sky::test {

// Parses metrics text line by line into families keyed by metric name, stopping at the first
// fault. ReadPromText takes each line apart with ReadName and ReadValue, and HELP, TYPE and sample
// lines all pass through one check that keeps a family's lines together. Sets of names and sample
// keys, kept for the whole text, catch repeats. A fault gives a numbered message and no families,
// so a caller checks ok() before looking anything up.
struct PromSample {
  std::map<std::string, std::string> labels;
  double value = 0;
};

struct PromFamily {
  // Unset when there was no HELP line, which differs from a HELP line with empty text.
  std::optional<std::string> help;
  std::string type;  // "untyped" when no TYPE line was given
  std::vector<PromSample> samples;
};

struct PromText {
  std::map<std::string, PromFamily> families;
  std::string error;  // empty when the whole text was read; names the line otherwise
  bool ok() const { return error.empty(); }
};

namespace prom_detail {

// The colon flag separates the two kinds of name: metric names may hold a colon, label names may
// not.
inline bool NameStart(char c, bool colon) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || (colon && c == ':');
}
inline bool NameChar(char c, bool colon) { return NameStart(c, colon) || (c >= '0' && c <= '9'); }

// Reads a name at pos; empty when there is none.
inline std::string ReadName(std::string_view line, size_t& pos, bool colon) {
  // On return pos stands at the first character that is not part of the name; the caller must
  // check that it is the delimiter it expects.
  const size_t start = pos;
  if (pos >= line.size() || !NameStart(line[pos], colon)) return {};
  while (pos < line.size() && NameChar(line[pos], colon)) ++pos;
  return std::string(line.substr(start, pos - start));
}

inline std::optional<double> ReadValue(std::string_view text) {
  if (text == "NaN") return std::nan("");
  if (text == "+Inf" || text == "Inf") return HUGE_VAL;
  if (text == "-Inf") return -HUGE_VAL;
  if (text.empty()) return std::nullopt;
  // strtod alone would also take leading blanks, hexadecimal numbers and spellings such as
  // "infinity"; this check turns them away first.
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-')) {
      return std::nullopt;
    }
  }
  const std::string copy(text);
  char* end = nullptr;
  const double v = std::strtod(copy.c_str(), &end);
  // The characters may be allowed and still not form one number: for "1e5-2" strtod stops at the
  // minus, so the text is refused.
  if (end != copy.c_str() + copy.size()) return std::nullopt;
  return v;
}

}  // namespace prom_detail

inline PromText ReadPromText(std::string_view text) {
  using namespace prom_detail;
  PromText result;
  int lineNumber = 0;
  // Families read before the fault are dropped, so a half-read text cannot pass for a whole one.
  auto fail = [&](const std::string& why) {
    result.error = "line " + std::to_string(lineNumber) + ": " + why;
    result.families.clear();
    return result;
  };
  // Checked before the loop, which relies on it: every search for a line end there finds one.
  if (!text.empty() && text.back() != '\n') {
    lineNumber = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    return fail("the text does not end with a line end");
  }
  std::string current;             // the family of the lines just read
  std::set<std::string> finished;  // families whose lines are over
  std::set<std::string> helpSeen, typeSeen;
  std::set<std::string> sampleKeys;
  // Moving to another family closes the current one for good. With lines for a, b, then a again,
  // the third call finds a in finished and returns false.
  auto enter = [&](const std::string& family) -> bool {
    if (family == current) return true;
    if (finished.count(family)) return false;
    if (!current.empty()) finished.insert(current);
    current = family;
    return true;
  };
  size_t begin = 0;
  while (begin < text.size()) {
    const size_t end = text.find('\n', begin);
    const std::string_view line = text.substr(begin, end - begin);
    begin = end + 1;
    ++lineNumber;
    if (line.find('\r') != std::string_view::npos) return fail("carriage return");
    if (line.empty()) continue;
    if (line[0] == '#') {
      const bool help = line.starts_with("# HELP ");
      const bool type = line.starts_with("# TYPE ");
      if (!help && !type) continue;  // a comment
      // Both prefixes are seven characters long, so the name starts here.
      size_t pos = 7;
      const std::string name = ReadName(line, pos, true);
      if (name.empty()) return fail("no metric name");
      if (!enter(name)) return fail(name + " comes back after other families");
      PromFamily& family = result.families[name];
      // A family counts as untyped from its first line; a later TYPE line replaces that, provided
      // no sample has come before it.
      if (family.type.empty()) family.type = "untyped";
      if (help) {
        if (!helpSeen.insert(name).second) return fail("second HELP for " + name);
        // A HELP line may end right after the name, which gives an empty text.
        if (pos < line.size() && line[pos] != ' ') return fail("bad metric name");
        std::string doc;
        for (size_t i = pos + 1; i < line.size(); ++i) {
          if (line[i] != '\\') {
            doc += line[i];
            continue;
          }
          if (++i >= line.size()) return fail("HELP ends in a backslash");
          if (line[i] == 'n') {
            doc += '\n';
          } else if (line[i] == '\\') {
            doc += '\\';
          } else {
            return fail("bad escape in HELP");
          }
        }
        family.help = doc;
      } else {
        if (!typeSeen.insert(name).second) return fail("second TYPE for " + name);
        if (!family.samples.empty()) return fail("TYPE after samples of " + name);
        if (pos >= line.size() || line[pos] != ' ') return fail("TYPE without a type");
        const std::string_view kind = line.substr(pos + 1);
        if (kind == "histogram" || kind == "summary") {
          return fail("histograms and summaries are not read here");
        }
        if (kind != "counter" && kind != "gauge" && kind != "untyped") {
          return fail("unknown type '" + std::string(kind) + "'");
        }
        family.type = std::string(kind);
      }
      continue;
    }
    size_t pos = 0;
    const std::string name = ReadName(line, pos, true);
    if (name.empty()) return fail("no metric name");
    PromSample sample;
    std::string key = name + "{";
    if (pos < line.size() && line[pos] == '{') {
      ++pos;
      while (true) {
        // Tested at the start of each round, so both empty braces and a comma after the last label
        // are accepted.
        if (pos < line.size() && line[pos] == '}') {
          ++pos;
          break;
        }
        const std::string label = ReadName(line, pos, false);
        if (label.empty() || label.starts_with("__")) return fail("bad label name");
        if (pos + 1 >= line.size() || line[pos] != '=' || line[pos + 1] != '"') {
          return fail("label " + label + " without =\"value\"");
        }
        pos += 2;
        std::string value;
        bool closed = false;
        while (pos < line.size()) {
          const char c = line[pos++];
          if (c == '"') {
            closed = true;
            break;
          }
          if (c != '\\') {
            value += c;
            continue;
          }
          // A backslash at the end of the line leaves closed false, so the check after the loop
          // reports it.
          if (pos >= line.size()) break;
          const char e = line[pos++];
          if (e == 'n') {
            value += '\n';
          } else if (e == '\\' || e == '"') {
            value += e;
          } else {
            return fail("bad escape in a label value");
          }
        }
        if (!closed) return fail("label value without its closing quote");
        if (!sample.labels.emplace(label, value).second) return fail("label " + label + " twice");
        if (pos < line.size() && line[pos] == ',') {
          ++pos;
        } else if (pos >= line.size() || line[pos] != '}') {
          return fail("labels not closed");
        }
      }
    }
    // The map hands out labels sorted by name, so their order in the line does not matter:
    // m{b="1",a="2"} and m{a="2",b="1"} both give the key "m{a=2,b=1,".
    for (const auto& [k, v] : sample.labels) key += k + "=" + v + ",";
    if (pos >= line.size() || line[pos] != ' ') return fail("sample without a value");
    const std::string_view rest = line.substr(pos + 1);
    const size_t blank = rest.find(' ');
    // Without a second blank the position is npos, and substr then takes the whole rest as the
    // value.
    const auto value = ReadValue(rest.substr(0, blank));
    if (!value) return fail("bad value '" + std::string(rest.substr(0, blank)) + "'");
    if (blank != std::string_view::npos) {
      // A timestamp is checked for its characters only and then dropped; it is not part of the
      // key, so the same sample at two times is still a repeat.
      const std::string_view stamp = rest.substr(blank + 1);
      if (stamp.empty() || stamp.find_first_not_of("-0123456789") != std::string_view::npos) {
        return fail("bad timestamp");
      }
    }
    sample.value = *value;
    if (!enter(name)) return fail(name + " comes back after other families");
    PromFamily& family = result.families[name];
    if (family.type.empty()) family.type = "untyped";
    if (!sampleKeys.insert(key).second) return fail("the same sample twice: " + name);
    // Written as a negated comparison so that NaN, which compares false with everything, is
    // refused for counters too.
    if (family.type == "counter" && !(sample.value >= 0)) return fail("negative counter");
    family.samples.push_back(std::move(sample));
  }
  return result;
}

}  // namespace sky::test
