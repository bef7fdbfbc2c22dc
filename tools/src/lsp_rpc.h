// The JSON-RPC layer of the language server: messages framed by a
// Content-Length header on a byte stream, read into the tool's JSON tree and
// written from JSON texts built by the caller.
#ifndef QOREL_TOOL_LSP_RPC_H
#define QOREL_TOOL_LSP_RPC_H

#include <istream>
#include <ostream>
#include <string>

#include "json.h"

namespace qt {

enum RpcError {
  kParseError = -32700,
  kInvalidRequest = -32600,
  kMethodNotFound = -32601,
  kInvalidParams = -32602,
  kServerNotInitialized = -32002,
};

enum class ReadStatus { Message, End, BadFrame };
// Reads one framed message body. End at the end of the stream between
// messages; BadFrame when the header has no usable Content-Length.
ReadStatus read_frame(std::istream &in, std::string &body);
void write_frame(std::ostream &out, const std::string &body);

struct RpcMessage {
  std::string method;  // "" for a response
  std::string id;      // the id as JSON text ("" for a notification)
  JsonValue params;    // Null when absent
};
// False when the body is not a JSON-RPC message object.
bool parse_message(const std::string &body, RpcMessage &msg);

// The texts of the three kinds of message.
std::string rpc_result(const std::string &id, const std::string &result_json);
std::string rpc_error(const std::string &id, int code, const std::string &message);
std::string rpc_notification(const std::string &method, const std::string &params_json);

}  // namespace qt

#endif
