/*
 * Runs a small single-threaded HTTP server on the loopback address, passing GET paths to a handler
 * and calling `tick` between waits. serve opens the socket and polls until SIGINT or SIGTERM sets
 * a flag; each accepted connection gets one reply and is closed. While one client is being
 * answered, nothing else runs, neither `tick` nor other clients. On Windows serve just reports
 * that it is not available.
 */
#include "serve.h"

#include "common.h"

#ifdef _WIN32
#include <iostream>

namespace qt {

// The loop below is written for POSIX sockets.
int serve(int, const HttpHandler &, const std::function<void()> &) {
  std::cerr << "qorel: preview --watch is not available on this system\n";
  return kProblem;
}

}  // namespace qt
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <iostream>

namespace qt {

namespace {

// sig_atomic_t is a type that a signal handler may write. The handler does no more than set it;
// the loop in serve notices and cleans up.
volatile std::sig_atomic_t g_stop = 0;

void on_signal(int) {
  g_stop = 1;
}

// Checked before each read, not after, so a request can pass it by almost one buffer: at 16383
// bytes another 2048 may still arrive, making 18431.
const size_t kMaxRequest = 16384;

const char *reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    default:
      return "Bad Request";
  }
}

// The request line's path ("" when the request is not a GET we can read).
std::string read_path(int fd, bool &is_get) {
  std::string req;
  char buf[2048];
  // Searching the collected text finds the blank line even when it is split between two reads. A
  // closed connection, an error or a timeout ends the loop too, and whatever has arrived is then
  // parsed.
  while (req.find("\r\n\r\n") == std::string::npos && req.size() < kMaxRequest) {
    ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    req.append(buf, static_cast<size_t>(n));
  }
  is_get = req.starts_with("GET ");
  // For "GET /a?x=1 HTTP/1.1" the spaces are at 3 and 10, which gives /a?x=1 and, without the
  // query, /a. With no space at all, `start + 1` wraps round to 0 and both searches fail. The path
  // is not percent-decoded.
  size_t start = req.find(' '), end = req.find(' ', start + 1);
  if (start == std::string::npos || end == std::string::npos) return "";
  std::string path = req.substr(start + 1, end - start - 1);
  return path.substr(0, path.find('?'));
}

void send_all(int fd, const std::string &data) {
  size_t sent = 0;
  while (sent < data.size()) {
    // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a connection closed
    // by the browser into an error return, where SIGPIPE would end the process.
    ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<size_t>(n);
  }
}

void answer(int fd, const HttpHandler &handler) {
  // Limits each recv to two seconds, so that a silent client cannot hold up the loop for good. If
  // nothing arrived by then, the request is not a GET and gets the 405 reply.
  timeval timeout{2, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  bool is_get = false;
  std::string path = read_path(fd, is_get);
  HttpReply reply;
  if (!is_get)
    reply = {405, "text/plain", "GET only\n"};
  else if (path.empty())
    reply = {400, "text/plain", "bad request\n"};
  else
    reply = handler(path);
  // Content-Length counts the bytes of the body, and "Connection: close" matches serve, which
  // closes the socket after one reply. "no-store" makes a reload fetch the page again.
  std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + reason(reply.status) +
                     "\r\nContent-Type: " + reply.type +
                     "\r\nContent-Length: " + std::to_string(reply.body.size()) +
                     "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n";
  send_all(fd, head + reply.body);
}

int listen_on(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  int one = 1;
  // Allows a restart to bind the same port while connections of the previous run are still in
  // TIME_WAIT.
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || listen(fd, 16) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Asks the socket instead of trusting the requested number: with port 0 the system picks a free
// one, and this is what the printed address needs.
int bound_port(int fd) {
  sockaddr_in addr{};
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
  return ntohs(addr.sin_port);
}

}  // namespace

int serve(int port, const HttpHandler &handler, const std::function<void()> &tick) {
  int fd = listen_on(port);
  if (fd < 0) {
    std::cerr << "qorel: cannot listen on 127.0.0.1:" << port << ": " << std::strerror(errno)
              << "\n";
    return kProblem;
  }
  // Cleared before the handlers are installed, so an earlier run's stop does not end this one and
  // a signal from here on is not lost.
  g_stop = 0;
  std::signal(SIGINT, on_signal);
  std::signal(SIGTERM, on_signal);
  std::cout << "serving http://127.0.0.1:" << bound_port(fd) << "/ (Ctrl-C stops)" << std::endl;
  while (!g_stop) {
    pollfd p{fd, POLLIN, 0};
    // Wakes after 250 ms at the latest, so `tick` runs about four times a second when idle. It
    // also runs before a waiting request is answered. A signal that interrupts the wait gives -1,
    // and the loop condition then sees the flag.
    int ready = poll(&p, 1, 250);
    tick();
    if (ready <= 0 || !(p.revents & POLLIN)) continue;
    int client = accept(fd, nullptr, nullptr);
    if (client < 0) continue;
    answer(client, handler);
    close(client);
  }
  close(fd);
  // Restores the default actions, not whatever handlers were set before serve was called.
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  return kOk;
}

}  // namespace qt
#endif
