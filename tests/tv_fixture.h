// Small templates for the TV navigation tests, written as JSON texts.
#pragma once
#include <string>
#include <vector>

#include "support.h"

// One item object; extra is appended inside the braces (a leading comma is added).
inline std::string tv_item(const std::string &key, const std::string &extra = "") {
  return "{\"Key\":\"" + key + "\"" + (extra.empty() ? "" : "," + extra) + "}";
}

inline std::string tv_join(const std::vector<std::string> &parts) {
  std::string out;
  for (size_t i = 0; i < parts.size(); i++) out += (i ? "," : "") + parts[i];
  return out;
}

inline std::string tv_setting(const std::string &key, const std::vector<std::string> &items) {
  return "{\"Key\":\"" + key + "\",\"Items\":[" + tv_join(items) + "]}";
}

// A group (page) text; extra adds members to the group object.
inline std::string tv_page(const std::vector<std::string> &settings,
                           const std::string &extra = "") {
  return "{" + (extra.empty() ? "" : extra + ",") + "\"Settings\":[" + tv_join(settings) + "]}";
}

// n plain items prefix0..prefix(n-1).
inline std::vector<std::string> tv_items(const std::string &prefix, int n) {
  std::vector<std::string> v;
  for (int i = 0; i < n; i++) v.push_back(tv_item(prefix + std::to_string(i)));
  return v;
}

// The grid fixture: S1 with 7 items a0..a6, S2 whose two items are not
// focusable (so the section is empty), S3 with 3 items c0..c2, S4 with 5
// items d0..d4. Focus indexes: S1 0-6, S3 7-9, S4 10-14.
inline std::string tv_grid_template() {
  std::vector<std::string> s2 = {tv_item("n0", "\"Extension\":{\"UWP\":{\"Focusable\":false}}"),
                                 tv_item("n1", "\"Type\":\"ListPreProcess\"")};
  return tv_page({tv_setting("S1", tv_items("a", 7)), tv_setting("S2", s2),
                  tv_setting("S3", tv_items("c", 3)), tv_setting("S4", tv_items("d", 5))});
}

// Nested pages: root section Top holds plain, A (sub-page with x and B, where
// B opens a sub-page with C and D) and E.
inline std::string tv_nested_template() {
  std::string b_page = tv_page({tv_setting("SB", {tv_item("C"), tv_item("D")})});
  std::string a_page = tv_page(
      {tv_setting("SA", {tv_item("x"), tv_item("B", "\"Group\":" + b_page)})}, "\"Key\":\"GA\"");
  return tv_page(
      {tv_setting("Top", {tv_item("plain"), tv_item("A", "\"Group\":" + a_page), tv_item("E")})});
}

// Adds a template and builds its focus list; 0 when both worked.
inline int tv_add_and_build(const char *name, const std::string &json, const char *page = nullptr) {
  int rc = qorel_add_template(name, json.c_str());
  if (rc != 0) return 100 + rc;
  return qorel_focus_build(name, page);
}

inline std::string tv_str(const char *s) {
  return s ? s : "(null)";
}
