// A very small HTTP server for the live preview: one connection at a time on
// 127.0.0.1, GET only, every reply closes its connection.
#ifndef QOREL_TOOL_SERVE_H
#define QOREL_TOOL_SERVE_H

#include <functional>
#include <string>

namespace qt {

struct HttpReply {
  int status = 200;
  std::string type = "text/html; charset=utf-8";
  std::string body;
};

using HttpHandler = std::function<HttpReply(const std::string &path)>;

// Serves on 127.0.0.1:port (0 picks a free port) until SIGINT or SIGTERM,
// after printing "serving http://127.0.0.1:PORT/" on stdout. `tick` runs
// about four times a second between requests. Returns an exit code.
int serve(int port, const HttpHandler &handler, const std::function<void()> &tick);

}  // namespace qt

#endif
