/*
 * Turns a byte stream into JSON-RPC messages and back: read_frame() cuts out one body by its
 * length header, parse_message() picks id, method and params from it, the rpc_ functions build
 * outgoing texts and write_frame() sends them. Results and params are pasted in as they stand, so
 * callers must pass finished JSON there; method names and error messages are quoted here.
 */
#include "lsp_rpc.h"

#include <cstdlib>

#include "text.h"

namespace qt {

namespace {

const std::string kLengthHeader = "content-length:";
// Bigger than any template an editor would send; a larger length is a
// broken header, not a message to buffer.
const size_t kMaxBody = size_t{256} << 20;

bool header_line(std::istream &in, std::string &line) {
  if (!std::getline(in, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

// The value of a "Content-Length: N" line, or -1.
long long content_length(const std::string &line) {
  if (line.size() <= kLengthHeader.size() ||
      !iequal(line.substr(0, kLengthHeader.size()), kLengthHeader))
    return -1;
  size_t at = line.find_first_not_of(' ', kLengthHeader.size());
  // At most 18 characters are accepted, so the sum below stays under 10^18 and fits a long long.
  // Nothing but spaces after the colon counts as no number.
  if (at == std::string::npos || line.size() - at > 18) return -1;
  long long n = 0;
  for (size_t i = at; i < line.size(); ++i) {
    if (line[i] < '0' || line[i] > '9') return -1;
    n = n * 10 + (line[i] - '0');
  }
  return n;
}

}  // namespace

ReadStatus read_frame(std::istream &in, std::string &body) {
  std::string line;
  long long length = -1;
  bool any = false;
  while (true) {
    if (!header_line(in, line)) return any ? ReadStatus::BadFrame : ReadStatus::End;
    if (line.empty()) {
      if (!any) continue;  // stray blank lines between messages
      break;
    }
    any = true;
    // Other headers are passed over, and of several readable lengths the last one counts.
    if (long long n = content_length(line); n >= 0) length = n;
  }
  // Checked before the body is resized, so a huge length allocates nothing.
  if (length < 0 || static_cast<unsigned long long>(length) > kMaxBody) return ReadStatus::BadFrame;
  body.resize(static_cast<size_t>(length));
  if (length > 0 && !in.read(body.data(), static_cast<std::streamsize>(length)))
    return ReadStatus::BadFrame;
  return ReadStatus::Message;
}

void write_frame(std::ostream &out, const std::string &body) {
  // The length counts bytes, not characters; the flush keeps the message from waiting in the
  // stream's buffer.
  out << "Content-Length: " << body.size() << "\r\n\r\n" << body;
  out.flush();
}

bool parse_message(const std::string &body, RpcMessage &msg) {
  // The strings reader keeps numbers as written, so ids and positions stay exact.
  JsonRead read = read_json(body, Dialect::Strings);
  if (!read.root || !read.root->is_object()) return false;
  const JsonValue &root = *read.root;
  if (const JsonValue *id = root.get_exact("id")) {
    // Kept as JSON text so that a reply can paste it back: 7 stays 7, a string gets its quotes
    // again.
    if (id->kind == JsonValue::Kind::Number)
      msg.id = id->text;
    else if (id->kind == JsonValue::Kind::String)
      msg.id = json_quote(id->text);
  }
  if (const JsonValue *m = root.get_exact("method"); m && m->kind == JsonValue::Kind::String)
    msg.method = m->text;
  if (const JsonValue *p = root.get_exact("params")) msg.params = *p;
  return true;
}

std::string rpc_result(const std::string &id, const std::string &result_json) {
  return "{\"jsonrpc\":\"2.0\",\"id\":" + (id.empty() ? "null" : id) +
         ",\"result\":" + result_json + "}";
}

std::string rpc_error(const std::string &id, int code, const std::string &message) {
  return "{\"jsonrpc\":\"2.0\",\"id\":" + (id.empty() ? "null" : id) +
         ",\"error\":{\"code\":" + std::to_string(code) + ",\"message\":" + json_quote(message) +
         "}}";
}

std::string rpc_notification(const std::string &method, const std::string &params_json) {
  return "{\"jsonrpc\":\"2.0\",\"method\":" + json_quote(method) + ",\"params\":" + params_json +
         "}";
}

}  // namespace qt
