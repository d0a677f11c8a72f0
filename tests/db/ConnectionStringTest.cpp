/*
 * Checks how connection strings are parsed, looked up, written back and described, and how single
 * values are quoted for ODBC. The cases work on text alone and open no database. Malformed text
 * must raise EDatabaseError instead of giving a partial result.
 */
#include <gtest/gtest.h>

#include "db/ConnectionString.h"
#include "helmsor/Exceptions.h"

namespace helmsor::db {
namespace {

TEST(ConnectionString, ParsesTheMainDatabaseForm) {
  auto cs = ConnectionString::Parse(
      "Provider=SQLOLEDB.1;Password=secret;Persist Security Info=True;User ID=sa;Initial Catalog=MAIN;"
      "Data Source=srv;Auto Translate=False;Connect Timeout=300;Extended Properties=\"Command Timeout=3000\"");
  EXPECT_EQ(cs.Get("password"), "secret");
  EXPECT_EQ(cs.Get("USER ID"), "sa");
  EXPECT_EQ(cs.Get("Extended Properties"), "Command Timeout=3000");
  EXPECT_EQ(cs.Get("Missing", "dflt"), "dflt");
  EXPECT_TRUE(cs.Has("data source"));
}

TEST(ConnectionString, Quotes) {
  struct Case {
    const char* text;
    const char* value;
  } cases[] = {
      {"K=\"a;b\"", "a;b"},       {"K='it''s'", "it's"},   {"K=\"say \"\"hi\"\"\"", "say \"hi\""},
      {"K= plain value ;", "plain value"}, {"K={x;y}}z}", "{x;y}}z}"}, {"K=", ""},
  };
  // A quote doubled inside a quoted value stands for one, so 'it''s' reads as it's. Unquoted text
  // is trimmed, and a braced value keeps its braces and its inner semicolon.
  for (const auto& c : cases) EXPECT_EQ(ConnectionString::Parse(c.text).Get("K"), c.value) << c.text;
}

TEST(ConnectionString, RefusesBrokenText) {
  for (const char* text : {"Provider", "K=\"open", "K=\"a\" tail"})
    EXPECT_THROW(ConnectionString::Parse(text), EDatabaseError) << text;
}

TEST(ConnectionString, RoundTripAndDescribeLeavesSecretsOut) {
  ConnectionString cs;
  cs.Set("Provider", "SQLite");
  cs.Set("Data Source", "/data/a;b.db");
  cs.Set("Password", "top\"secret");
  cs.Set("PWD", "x2");
  // The semicolon in the path and the quote in the password would break the text unless ToString
  // quotes them.
  auto back = ConnectionString::Parse(cs.ToString());
  EXPECT_EQ(back.Items(), cs.Items());
  std::string d = cs.Describe();
  EXPECT_EQ(d.find("secret"), std::string::npos) << d;
  EXPECT_EQ(d.find("x2"), std::string::npos) << d;
  EXPECT_NE(d.find("a;b.db"), std::string::npos) << d;
  cs.Remove("password");
  EXPECT_FALSE(cs.Has("Password"));
}

TEST(ConnectionString, OdbcQuoting) {
  EXPECT_EQ(QuoteOdbcValue("plain"), "plain");
  // The semicolon calls for braces, and the inner closing brace is doubled before the final one.
  EXPECT_EQ(QuoteOdbcValue("a;b}"), "{a;b}}}");
}

}  // namespace
}  // namespace helmsor::db
