// A bundle for the opt-in TV features: nested pages three levels deep, items
// hidden by runtime flags, and strings in English, German and Arabic.
#pragma once
#include <string>

#include "tv_fixture.h"

// home.json: General (network, display, address, help), About (about, version).
// network: connection (wifi, ethernet [Wired], proxy), advanced (dns, ipv6
// [Adv]), extra (diagnostics [Diag]); proxy: proxy_host, ports; ports:
// http_port, https_port. display [Disp]: brightness, hdr.
inline const char *tv_home_template() {
  return R"({"Key":"home","DisplayName":"Home","Settings":[
 {"Key":"general","Items":[
  {"Key":"network","Group":{"Key":"network","Settings":[
   {"Key":"connection","Items":[
    {"Key":"wifi","Type":"Toggle","DefaultValue":"true"},
    {"Key":"ethernet","Extension":{"FeatureFlag":"Wired:On"}},
    {"Key":"proxy","Group":{"Key":"proxy","Settings":[{"Key":"proxy_s","Items":[
     {"Key":"proxy_host"},
     {"Key":"ports","Group":{"Key":"ports","Settings":[{"Key":"ports_s","Items":[
      {"Key":"http_port"},{"Key":"https_port"}]}]}}]}]}}]},
   {"Key":"advanced","Items":[
    {"Key":"dns","Type":"List","DefaultValue":"manual","Values":[{"Key":"auto"},{"Key":"manual"}],
     "Extension":{"FeatureFlag":"Adv:On"}},
    {"Key":"ipv6","Type":"Toggle","DefaultValue":"false","Extension":{"FeatureFlag":"Adv:On"}}]},
   {"Key":"extra","Items":[{"Key":"diagnostics","Extension":{"FeatureFlag":"Diag:On"}}]}]}},
  {"Key":"display","Extension":{"FeatureFlag":"Disp:On"},"Group":{"Key":"display","Settings":[
   {"Key":"picture","Items":[{"Key":"brightness"},{"Key":"hdr","Type":"Toggle"}]}]}},
  {"Key":"address"},
  {"Key":"help","AdvanceMenu":{"Url":"https://help.invalid/"}}]},
 {"Key":"about_s","Items":[{"Key":"about"},{"Key":"version"}]}]})";
}

inline const char *tv_home_strings() {
  return R"({
 "en":{"home":"Home","general":"General","network":"Network","connection":"Connection",
  "wifi":"Wi-Fi","wifi.keywords":"wireless, WLAN","ethernet":"Ethernet","proxy":"Proxy",
  "proxy_host":"Proxy host","ports":"Ports","http_port":"HTTP port","https_port":"HTTPS port",
  "advanced":"Advanced","dns":"DNS mode","auto":"Automatic","manual":"Manual","ipv6":"IPv6",
  "extra":"Extra","diagnostics":"Diagnostics","display":"Display","picture":"Picture",
  "brightness":"Brightness","hdr":"HDR","address":"Street address","help":"Help",
  "about_s":"About","about":"About this TV","version":"Version"},
 "de":{"home":"Start","general":"Allgemein","network":"Netzwerk","connection":"Verbindung",
  "wifi":"WLAN","wifi.keywords":"Funknetz","manual":"Manuell","dns":"DNS-Modus",
  "address":"Straße","about":"Über das Gerät","display":"Anzeige",
  "qorel.role.button":"Schaltfläche","qorel.role.switch":"Schalter","qorel.role.list":"Liste",
  "qorel.role.link":"Link","qorel.role.subpage":"Unterseite","qorel.state.on":"ein",
  "qorel.state.off":"aus","qorel.position":"{index} von {count}",
  "qorel.page.sections":"{count} Abschnitte","qorel.page.section":"1 Abschnitt"},
 "ar":{"home":"الرئيسية","general":"عام","network":"الشبكة","connection":"الاتصال",
  "wifi":"واي فاي","address":"عُنْوان","qorel.role.switch":"مفتاح",
  "qorel.role.subpage":"صفحة فرعية","qorel.state.on":"تشغيل","qorel.state.off":"إيقاف",
  "qorel.position":"{index} من {count}","qorel.separator":"، ",
  "qorel.page.sections":"{count} أقسام"}})";
}

// JSON string literal of a text (the fixture texts need quotes and line
// breaks escaped).
inline std::string tv_json_str(const std::string &s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Loads the bundle with every flag on, so that everything is shown.
inline int tv_load_home() {
  std::string bundle = "{\"home.json\":" + tv_json_str(tv_home_template()) +
                       ",\"strings.json\":" + tv_json_str(tv_home_strings()) + "}";
  int rc = qorel_load_bundle_bytes(bundle.data(), bundle.size());
  for (const char *f : {"Wired", "Adv", "Diag", "Disp"}) qorel_set_flag(f, "On");
  return rc;
}

// Path of the focused item, or "(none)".
inline std::string tv_focused_path() {
  int i = qorel_focus_index();
  const char *p = i >= 0 ? qorel_focus_field(i, "path") : nullptr;
  return p ? p : "(none)";
}

// repeat.json: keys that repeat on a page, each a trap for a link by key. The
// first "dup" is hidden, the first "nf" not focusable; both "two" are shown;
// the first "door" has no sub-page; the first "gate", whose sub-page the page
// path "gate" names, is hidden; "a/b" cannot be a page path; "" names nothing.
// Every display text starts with "Item".
inline const char *tv_repeat_template() {
  return R"({"Key":"root","Settings":[{"Key":"s1","DisplayName":"First","Items":[
 {"Key":"dup","DisplayName":"Item dup hidden","Extension":{"FeatureFlag":"Never:On"}},
 {"Key":"dup","DisplayName":"Item dup shown"},
 {"Key":"nf","DisplayName":"Item nf unfocusable","Extension":{"UWP":{"Focusable":"false"}}},
 {"Key":"nf","DisplayName":"Item nf focusable"},
 {"Key":"two","DisplayName":"Item two one"},
 {"Key":"two","DisplayName":"Item two two"}]},
 {"Key":"s2","DisplayName":"Second","Items":[
 {"Key":"door","DisplayName":"Item door plain"},
 {"Key":"door","DisplayName":"Item door page","Group":{"Key":"dp","Settings":[
  {"Key":"s3","DisplayName":"Behind","Items":[{"Key":"behind","DisplayName":"Item behind"}]}]}},
 {"Key":"gate","DisplayName":"Item gate hidden","Extension":{"FeatureFlag":"Never:On"},
  "Group":{"Settings":[{"Key":"g1","Items":[{"Key":"secret","DisplayName":"Item secret"}]}]}},
 {"Key":"gate","DisplayName":"Item gate shown",
  "Group":{"Settings":[{"Key":"g2","Items":[{"Key":"beyond","DisplayName":"Item beyond"}]}]}},
 {"Key":"a/b","DisplayName":"Item slash",
  "Group":{"Settings":[{"Key":"g3","Items":[{"Key":"inside","DisplayName":"Item inside"}]}]}},
 {"Key":"","DisplayName":"Item nameless",
  "Group":{"Settings":[{"Key":"g4","Items":[{"Key":"lost","DisplayName":"Item lost"}]}]}}]}]})";
}
