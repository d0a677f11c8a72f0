// The download library's redirect rule on its own, for the schemes and ports
// the local test servers cannot show (https with a certificate someone signed),
// and the reading of the addresses it is applied to (both builds share it;
// WinHTTP hands a redirect's Location over as the server wrote it).
#include <gtest/gtest.h>

#include "QVDownLoad.h"

namespace qvdownload {
namespace {

Url Parsed(const char* text) {
  std::optional<Url> url = Url::Parse(text);
  EXPECT_TRUE(url) << text;
  return url.value_or(Url());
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
    EXPECT_EQ(policy.Refusal(Parsed(c.from), Parsed(c.to)), c.refusal) << c.from << " -> " << c.to;
  }
}

TEST(RedirectPolicy, LocationsAreReadAgainstTheAddressTheyCameFrom) {
  const Url base = Parsed("http://User:Pw@Pkg.Example.com:8080/pub/sub/a.zip?x=1");
  struct Case {
    const char* location;
    const char* shown;  // "" when unreadable
  } cases[] = {
      {"b.zip", "http://pkg.example.com:8080/pub/sub/b.zip"},
      {"../b.zip", "http://pkg.example.com:8080/pub/b.zip"},
      {"/b.zip", "http://pkg.example.com:8080/b.zip"},
      {"?y=2", "http://pkg.example.com:8080/pub/sub/a.zip?y=2"},
      {"//mirror.example.com/b.zip#top", "http://mirror.example.com/b.zip"},
      {"HTTPS://Mirror.example.com:9443/a\\b.zip", "https://mirror.example.com:9443/a/b.zip"},
      {"file:///etc/passwd", "file:///etc/passwd"},
      {"http://host:99999/x", ""},
      {"http://[::1/x", ""},
  };
  for (const Case& c : cases) {
    std::optional<Url> to = base.Resolve(c.location);
    EXPECT_EQ(to ? to->Shown() : "", c.shown) << c.location;
  }
  EXPECT_EQ(base.Shown(), "http://pkg.example.com:8080/pub/sub/a.zip?x=1");  // no user name or password
  EXPECT_EQ(Parsed("https://h/").HostAndPort(), "h:443");
  EXPECT_FALSE(Url::Parse("C:\\pub\\a.zip"));
  EXPECT_FALSE(Url::Parse("relative/a.zip"));
}

}  // namespace
}  // namespace qvdownload
