// Tests of the command-address parser, the origins from which pages may issue commands and
// the notification page's query.
#include <gtest/gtest.h>

#include <string>

#include "app/AppConsts.h"
#include "app/Messages.h"
#include "app/Text.h"
#include "controller/ClientDlg.h"
#include "panel/CommandUrl.h"

using namespace zq;

namespace {

CommandUrl Parse(const std::wstring& url, const CommandUrlWords& words = CommandUrlWords()) {
  return ParseCommandUrl(url, words);
}

TEST(CommandUrl, FieldsAreSoughtInOrderAndArriveAsWritten) {
  const struct {
    const wchar_t* url;
    std::int32_t message;
    const wchar_t *first, *second;
  } cases[] = {
      {L"zqwndcmd::CMD:1228~wParam:x~lParam:y~", 1228, L"x", L"y"},
      // No final separator: the last value is lost; a value without it is empty.
      {L"zqwndcmd::CMD:1228~wParam:x~lParam:y", 1228, L"x", L""},
      {L"zqwndcmd::CMD:1227~wParam:x", 1227, L"", L""},
      // No wParam field: the lParam field is still found in the whole remainder.
      {L"zqwndcmd::CMD:1230~lParam:y~", 1230, L"", L"y"},
      // Nothing is decoded: anything but "~" may appear.
      {L"zqwndcmd::CMD:1232~wParam:Key~lParam:a%20b&c=d:e/f?~", 1232, L"Key", L"a%20b&c=d:e/f?"},
      // Numbers as the variant conversion reads them.
      {L"zqwndcmd::CMD: +1231 ~wParam:a~lParam:b~", 1231, L"a", L"b"},
      {L"zqwndcmd::CMD:-5~wParam:a~lParam:b~", -5, L"a", L"b"},
      {L"zqwndcmd::CMD:1227~wParam:~lParam:y~", 1227, L"", L"y"},
      {L"zqwndcmd::CMD:1227~wParam:~lParam:~", 1227, L"", L""},
      // lParam before wParam: the wParam search skips it, and nothing is left for lParam.
      {L"zqwndcmd::CMD:1227~lParam:a~wParam:b~", 1227, L"b", L""},
      // Text between fields is skipped; a key inside a value is just text.
      {L"zqwndcmd::CMD:1227~junk~wParam:lParam:z~lParam:q~", 1227, L"lParam:z", L"q"},
  };
  for (const auto& c : cases) {
    CommandUrl parsed = Parse(c.url);
    EXPECT_TRUE(parsed.isCommand && parsed.numberError == 0) << ToUtf8(c.url);
    EXPECT_EQ(parsed.message, c.message) << ToUtf8(c.url);
    EXPECT_EQ(parsed.wParam, c.first) << ToUtf8(c.url);
    EXPECT_EQ(parsed.lParam, c.second) << ToUtf8(c.url);
  }
}

TEST(CommandUrl, BadNumbersAreErrorsButStillCommandsAndOnlyThePrefixMakesOne) {
  for (const wchar_t* url :
       {L"zqwndcmd::CMD:abc~wParam:x~lParam:y~", L"zqwndcmd::CMD:1228", L"zqwndcmd::",
        L"zqwndcmd::CMD:~wParam:x~", L"zqwndcmd::wParam:x~lParam:y~", L"zqwndcmd::CMD:4294967296~",
        L"zqwndcmd::CMD:12.5~"}) {
    CommandUrl c = Parse(url);
    EXPECT_TRUE(c.isCommand) << ToUtf8(url);
    EXPECT_NE(c.numberError, 0) << ToUtf8(url);
  }
  EXPECT_EQ(Parse(L"zqwndcmd::CMD:abc~").numberError, hr::TypeMismatch);
  EXPECT_EQ(Parse(L"zqwndcmd::CMD:2147483648~").numberError, hr::Overflow);
  // Only the prefix at the very start makes a command.
  for (const wchar_t* url :
       {L"http://h/?next=zqwndcmd::CMD:1228~wParam:x~lParam:y~", L" zqwndcmd::CMD:1228~",
        L"ZQWNDCMD::CMD:1228~", L"zqwndcmd:", L"", L"about:blank"}) {
    CommandUrl c = Parse(url);
    EXPECT_FALSE(c.isCommand) << ToUtf8(url);
    EXPECT_EQ(c.wParam, L"");
  }
  CommandUrlWords none;
  none.prefix.clear();  // a configuration without a prefix marks nothing
  EXPECT_FALSE(Parse(L"CMD:1228~", none).isCommand);
}

TEST(CommandUrl, SkipLengthsStayFixedWhateverIsConfigured) {
  // A 4-character prefix: the parser still skips 10, into the number.
  CommandUrlWords shortPrefix;
  shortPrefix.prefix = L"zq::";
  CommandUrl c = Parse(L"zq::CMD:1228~wParam:x~lParam:y~", shortPrefix);
  EXPECT_TRUE(c.isCommand);
  EXPECT_NE(c.numberError, 0);
  EXPECT_EQ(c.wParam, L"x");
  // Two-character keys: the values still start 4 and 7 characters after them.
  CommandUrlWords shortKeys;
  shortKeys.cmdKey = L"C:";
  shortKeys.wParamKey = L"W:";
  shortKeys.lParamKey = L"L:";
  c = Parse(L"zqwndcmd::C:1228~W:abcdefgh~L:12345678~", shortKeys);
  EXPECT_EQ(c.message, 28);
  EXPECT_EQ(c.wParam, L"fgh");
  EXPECT_EQ(c.lParam, L"678");
  // A separator inside a key makes every value empty rather than reading past it.
  CommandUrlWords colon;
  colon.separator = L":";
  c = Parse(L"zqwndcmd::CMD:1228:wParam:x:lParam:y:", colon);
  EXPECT_NE(c.numberError, 0);
  EXPECT_EQ(c.wParam + c.lParam, L"");
}

TEST(CommandUrl, PanelCommandNumbers) {
  for (std::int32_t m = -1; m < 1300; ++m)
    EXPECT_EQ(IsPanelCommandNumber(m), (m >= 1224 && m <= 1232) || m == 1235 || m == 1237) << m;
}

TEST(CommandOrigin, OriginsAreSchemeHostAndPort) {
  const std::pair<const wchar_t*, const char*> cases[] = {
      {L"http://127.0.0.1:8701/Panel/x.aspx?a=b", "http 127.0.0.1 8701"},
      {L"HTTP://WWW.Example.COM", "http www.example.com 80"},
      {L"https://example.com:0443/", "https example.com 443"},
      {L"http://user:pw@example.com:81/", "http example.com 81"},
      {L"http://127.0.0.1:8701@evil.example/", "http evil.example 80"},
      {L"http://evil.example\\@127.0.0.1:8701/", "http evil.example 80"},
      {L"http://[::1]:8080/", "http [::1] 8080"},
      {L"http://example.com:9099/", "http example.com 9099"},
      {L"http://127.0.0.1:8701.evil.example/", "none"},
      {L"about:blank", "none"},
      {L"stoppostbacks", "none"},
      {L"http:///x", "none"},
      {L"", "none"},
      {L"://h/", "none"},
  };
  for (const auto& [url, expected] : cases) {
    std::optional<UrlOrigin> o = OriginOf(url);
    EXPECT_EQ(o ? ToUtf8(o->scheme + L" " + o->host + L" " + o->port) : "none", expected);
  }
}

TEST(CommandOrigin, OnlyServicePagesMayCommand) {
  CAppConsts defaults([](const std::wstring&, const std::wstring& def) { return def; });
  std::vector<std::wstring> service = ServiceAddresses(defaults);
  for (const wchar_t* ok :
       {L"http://" ZQ_APP_HOST L"/Panel/DefaultMinimize.aspx?TavrelZephquillID=&x=1",
        L"HTTP://" ZQ_APP_HOST L"/other/page.html", L"http://" ZQ_WEB_HOST L"/AboutUs.aspx"})
    EXPECT_TRUE(MayIssueCommands(ok, service)) << ToUtf8(ok);
  for (const wchar_t* refused :
       {L"http://evil.example/Panel/DefaultMinimize.aspx", L"https://" ZQ_APP_HOST L"/Panel/",
        L"http://" ZQ_APP_HOST L"@evil.example/", L"about:<script>x</script>", L"",
        L"res://ieframe.dll/http_404.htm", L"file:///C:/Panel/x.html", L"about:blank"})
    EXPECT_FALSE(MayIssueCommands(refused, service)) << ToUtf8(refused);

  // Addresses moved by the configuration file move the accepted origin with them.
  CAppConsts moved([](const std::wstring& key, const std::wstring& def) {
    return key == L"PollingURL" ? std::wstring(L"https://push.example.net:8443/feed") : def;
  });
  EXPECT_TRUE(MayIssueCommands(L"https://push.example.net:8443/other", ServiceAddresses(moved)));
  EXPECT_FALSE(MayIssueCommands(L"https://push.example.net:8443/other", service));
}

TEST(NotificationQuery, EncodesEveryValueAndAddsTheContextOnlyWithAType) {
  EXPECT_EQ(NotificationQuery(L"12", L"false", L"", L"ignored"),
            L"MurmelId=12&IsNotify=1&IsPerSite=false&");
  // A type with empty keywords still brings both parameters.
  EXPECT_EQ(NotificationQuery(L"12", L"true", L"site", L""),
            L"MurmelId=12&IsNotify=1&IsPerSite=true&ctype=site&keywords=&");
  // Values cannot add or cut parameters.
  EXPECT_EQ(NotificationQuery(L"1&IsNotify=0", L"a#b", L"x y", L"k~1&k2"),
            L"MurmelId=1%26IsNotify%3D0&IsNotify=1&IsPerSite=a%23b&ctype=x%20y&keywords=k~1%26k2&");
}

}  // namespace
