// The download library's redirect rule on its own, for the schemes and ports
// the local test servers cannot show (https with a certificate someone signed).
#include <gtest/gtest.h>

#include <memory>

#include "QVDownLoad.h"

namespace qvdownload {
namespace {

using Url = std::unique_ptr<CURLU, void (*)(CURLU*)>;

Url Parsed(const char* text) {
  Url url(curl_url(), &curl_url_cleanup);
  EXPECT_EQ(curl_url_set(url.get(), CURLUPART_URL, text, 0), CURLUE_OK) << text;
  return url;
}

TEST(RedirectPolicy, SameSchemeOrStrongerOnTheSameServerUnlessAllowed) {
  RedirectPolicy policy({"mirror.example.com", "10.0.0.5:8080"});
  struct Case {
    const char* from;
    const char* to;
    const char* refusal;  // "" when followed
  } cases[] = {
      {"https://pkg.example.com/a.zip", "https://pkg.example.com/b/a.zip", ""},
      {"https://pkg.example.com/a.zip", "https://PKG.example.com:443/a.zip", ""},
      {"http://pkg.example.com/a.zip", "https://pkg.example.com/a.zip", ""},
      {"https://pkg.example.com/a.zip", "http://pkg.example.com/a.zip", "it leaves https for http"},
      {"https://pkg.example.com/a.zip", "http://mirror.example.com/a.zip", "it leaves https for http"},
      {"https://pkg.example.com/a.zip", "ftp://pkg.example.com/a.zip", "only http and https are followed"},
      {"http://pkg.example.com/a.zip", "file:///etc/passwd", "only http and https are followed"},
      {"https://pkg.example.com/a.zip", "https://pkg.example.com:8443/a.zip",
       "it goes to another server (pkg.example.com:8443)"},
      {"http://pkg.example.com:8080/a.zip", "https://pkg.example.com/a.zip",
       "it goes to another server (pkg.example.com:443)"},
      {"https://pkg.example.com/a.zip", "https://evil.example.com/a.zip",
       "it goes to another server (evil.example.com:443)"},
      {"https://pkg.example.com/a.zip", "https://mirror.example.com:9443/a.zip", ""},
      {"http://pkg.example.com/a.zip", "http://10.0.0.5:8080/a.zip", ""},
      {"http://pkg.example.com/a.zip", "http://10.0.0.5/a.zip", "it goes to another server (10.0.0.5:80)"},
  };
  for (const Case& c : cases) {
    Url from = Parsed(c.from), to = Parsed(c.to);
    EXPECT_EQ(policy.Refusal(from.get(), to.get()), c.refusal) << c.from << " -> " << c.to;
  }
}

}  // namespace
}  // namespace qvdownload
