#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace orvia::gateway::http {

struct CaseInsensitiveLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const;
};

// Header names compare without case, as HTTP wants; a name may repeat.
using Headers = std::multimap<std::string, std::string, CaseInsensitiveLess>;
using Params = std::multimap<std::string, std::string, std::less<>>;

// One request as the routes see it: the path and query already decoded, the body complete.
struct Request {
  std::string method;
  std::string target;  // as sent, query included
  std::string path;    // percent-decoded, without the query
  Headers headers;
  Params params;  // the query's parameters, and a form body's
  std::string body;
  std::string remote_addr;

  bool has_header(std::string_view name) const;
  // The first value of `name`, or "" when absent.
  std::string get_header_value(std::string_view name) const;
  bool has_param(const std::string& name) const;
  std::string get_param_value(const std::string& name) const;
};

// A body written while it is produced (an event stream). The connection asks for one piece at a
// time and asks again only once the previous piece is written, so a slow reader holds nothing but
// its socket.
class BodyStream {
 public:
  enum class After {
    more,  // ask again
    end,   // the body is complete
    cut,   // close the connection without ending the body (a dropped stream)
  };
  struct Piece {
    std::string data;
    After after = After::more;
  };
  using Deliver = std::function<void(Piece)>;

  virtual ~BodyStream() = default;
  // Calls `deliver` exactly once, now or later and from any thread, unless cancel() came first.
  virtual void next(Deliver deliver) = 0;
  // The reader went away or the server stops: drop a pending `deliver` without calling it.
  virtual void cancel() = 0;
};

struct Response {
  int status = 200;
  Headers headers;
  std::string body;
  std::shared_ptr<BodyStream> stream;  // when set, the body is streamed and `body` is unused

  // Adds a header (a repeated name gives a repeated header).
  void set_header(std::string name, std::string value);
  bool has_header(std::string_view name) const;
  std::string get_header_value(std::string_view name) const;
  void set_content(std::string content, std::string_view content_type);
  void set_redirect(std::string location, int redirect_status = 302);
  void set_stream(std::shared_ptr<BodyStream> body_stream, std::string_view content_type);
};

}  // namespace orvia::gateway::http
