/*
 * Reads the settings file line by line into ztOptions. readZtConfig strips remarks and blanks,
 * splits each line at its first "=" and hands the pair to applySetting, which checks the value and
 * writes the field. Reading stops at the first line refused, while settings from earlier lines
 * stay applied. Having no usable path, or a file that cannot be opened, counts as success.
 */
#include "zt/ztconfig.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "zt/ztoptionrecord.h"

namespace {

// The port's text lives as long as the run: ztOptions keeps a pointer.
std::string configPort;

std::string configPath() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // A relative or empty value is passed over in favour of HOME. With neither absolute, the empty
  // result tells readZtConfig to read nothing.
  if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/ztmac/zt.conf";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.config/ztmac/zt.conf";
  return "";
}

std::string trimmed(const std::string& text) {
  size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string::npos) return "";
  size_t end = text.find_last_not_of(" \t\r\n");
  // For "  a b\n" start is 2 and end is 4, so 3 characters remain: "a b".
  return text.substr(start, end - start + 1);
}

// "yes"/"no" (and on/off, true/false, 1/0): 1 or 0, -1 for anything else.
int yesNo(const std::string& value) {
  const char* yes[] = {"yes", "on", "true", "1"};
  const char* no[] = {"no", "off", "false", "0"};
  for (const char* y : yes)
    if (value == y) return 1;
  for (const char* n : no)
    if (value == n) return 0;
  return -1;
}

// One setting; 1 when it was one and its value fits.
int applySetting(const std::string& name, const std::string& value) {
  if (name == "port") {
    if (value.empty()) return 0;
    configPort = value;
    // Taken anew after each assignment, since assigning may move the string's buffer and leave the
    // old pointer dangling.
    ztOptions.port = configPort.c_str();
    return 1;
  }
  if (name == "baud") {
    const char* rates[] = {"57600", "38400", "19200", "9600"};
    for (int i = 0; i < 4; ++i) {
      if (value == rates[i]) {
        // The code is the position in rates, so "19200" stores 2; reordering the table would
        // change what is stored.
        ztOptions.baudCode = i;
        return 1;
      }
    }
    return 0;
  }
  if (name == "dsr") {
    if (value != "ignore" && value != "line") return 0;
    ztOptions.dsrIgnored = value == "ignore";
    return 1;
  }
  struct Switch {
    const char* name;
    int* field;
  };
  const Switch switches[] = {{"crlf", &ztOptions.crlf},     {"ascii", &ztOptions.ascii},
                             {"intl", &ztOptions.intl},     {"newer", &ztOptions.newer},
                             {"verify", &ztOptions.verify}, {"quiet", &ztOptions.quiet}};
  int on = yesNo(value);
  if (on < 0) return 0;
  if (name == "text" || name == "macbinary") {
    int form = name == "text" ? ZT_FORM_TEXT : ZT_FORM_MACBINARY;
    // Both on is refused here as on the command line.
    if (on && ztOptions.form != ZT_FORM_AUTO && ztOptions.form != form) return 0;
    if (on) ztOptions.form = form;
    // Switching a form off only undoes that same form: after "macbinary = yes", "text = no" leaves
    // MacBinary chosen.
    if (!on && ztOptions.form == form) ztOptions.form = ZT_FORM_AUTO;
    return 1;
  }
  for (const Switch& s : switches) {
    if (name == s.name) {
      *s.field = on;
      return 1;
    }
  }
  return 0;
}

}  // namespace

int readZtConfig() {
  std::string path = configPath();
  if (path.empty()) return 1;
  FILE* file = std::fopen(path.c_str(), "r");
  if (file == nullptr) return 1;
  char line[1024];
  int number = 0, ok = 1;
  while (ok && std::fgets(line, sizeof line, file) != nullptr) {
    ++number;
    std::string text = line;
    size_t hash = text.find('#');
    // The remark begins at the first "#" anywhere in the line, so a value cannot contain one.
    if (hash != std::string::npos) text.resize(hash);
    text = trimmed(text);
    if (text.empty()) continue;
    size_t equals = text.find('=');
    std::string name = trimmed(text.substr(0, equals));
    // Without "=", equals is npos and equals + 1 would wrap to 0, making the whole line the value;
    // hence the test.
    std::string value = equals == std::string::npos ? "" : trimmed(text.substr(equals + 1));
    if (equals == std::string::npos || !applySetting(name, value)) {
      std::fprintf(stderr, "zt: %s:%d: not a setting: %s\n", path.c_str(), number, text.c_str());
      ok = 0;
    }
  }
  std::fclose(file);
  return ok;
}
