// Request targets, base64 and the access rules, as the server applies them before anything
// reaches the simulator's thread.
#include "twkweb/src/rules.h"

#include <gtest/gtest.h>

#include <string>

namespace twkweb {
namespace {

// Checks the functions a request passes through before it is served: splitting and decoding its
// target, base64, the Host check, and check_request, which joins the rules into one refusal or
// none. They work on plain values, so no server or socket is started. The access tests share two
// rule sets built here, both for port 8086: loopback only without a token, and LAN with one.
AccessRules rules_of(bool allow_lan) {
    AccessRules rules;
    rules.port = 8086;
    rules.allow_lan = allow_lan;
    rules.token = allow_lan ? "secret" : "";
    return rules;
}

TEST(Target, SplitsAndDecodesPathAndQuery) {
    auto t = parse_target("/api/v2/datarefs?filter%5Bname%5D=sim%2Ftime&filter[name]=a+b&start=3&"
                          "&flag");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->path, "/api/v2/datarefs");
    // The encoded and the plain brackets decode to the same key, so both values are found, in the
    // order of the query.
    EXPECT_EQ(t->all("filter[name]"), (std::vector<std::string_view>{"sim/time", "a b"}));
    EXPECT_EQ(t->first("start"), "3");
    // A key without '=' is present with an empty value, while a key that does not occur gives no
    // value at all.
    EXPECT_EQ(t->first("flag"), "");
    EXPECT_FALSE(t->first("limit"));
    // In turn: empty, no leading slash, a full URL, an escape cut short, an escape that is not
    // hex, and one cut short in the query.
    for (const char* bad : {"", "api/v2", "http://x/", "/a%2", "/a%zz", "/a?b=%4"})
        EXPECT_FALSE(parse_target(bad)) << bad;
    // A '+' in a path is a plus; in a query, a space.
    EXPECT_EQ(parse_target("/a+b?c=d+e")->path, "/a+b");
}

TEST(Target, PercentEncodedValuesDecodeToThemselves) {
    // Holds the characters a query gives a meaning to. A '+' left as it is would come back as a
    // space, and '&' would end the value.
    const std::string value = "sim/a b+c&d=e%\xc3\xa9";
    const auto t = parse_target("/x?v=" + percent_encode(value));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->first("v"), value);
    EXPECT_EQ(percent_encode("a-b_c.d~"), "a-b_c.d~");
}

TEST(Base64, RoundTripsEveryLengthAndRefusesBadText) {
    std::string bytes;
    // At each check bytes is n long, so lengths 0 to 39 meet every padding case: none, one or two
    // '='.
    for (int n = 0; n < 40; ++n) {
        const std::string text = base64_encode(bytes);
        EXPECT_EQ(text.size() % 4, 0u);
        EXPECT_EQ(base64_decode(text), bytes);
        // The products wrap round in a char, so the bytes include zero and values above 127, such
        // as 148 for n = 4.
        bytes += static_cast<char>(n * 37);
    }
    EXPECT_EQ(base64_encode("N123"), "TjEyMw==");
    // "T===" fails because one symbol carries 6 bits, less than a byte; the others have a wrong
    // length, misplaced padding or a character outside the alphabet.
    for (const char* bad : {"A", "TjEyMw=", "TjE=Mw==", "Tj!yMw==", "TjEyMw= ", "====", "T==="})
        EXPECT_FALSE(base64_decode(bad)) << bad;
}

TEST(Access, HostNamesThisServerOnly) {
    const AccessRules loopback = rules_of(false);
    const AccessRules lan = rules_of(true);
    struct Case {
        const char* host;
        bool on_loopback;
        bool on_lan;
    };
    for (const Case& c :
         {Case{"localhost", true, true}, Case{"LocalHost:8086", true, true},
          Case{"127.0.0.1:8086", true, true}, Case{"127.1.2.3", true, true},
          Case{"[::1]:8086", true, true}, Case{"127.0.0.1:8087", false, false},
          Case{"192.168.0.9:8086", false, true}, Case{"[fe80::1]", false, true},
          Case{"evil.example", false, false}, Case{"localhost.evil", false, false},
          Case{"1.2.3.4.5", false, false}, Case{"256.1.1.1", false, false}, Case{"", false, false},
          Case{"127.0.0.1:", false, false}, Case{"[::1]x", false, false}}) {
        EXPECT_EQ(host_allowed(c.host, loopback), c.on_loopback) << c.host;
        EXPECT_EQ(host_allowed(c.host, lan), c.on_lan) << c.host;
    }
}

TEST(Access, EachRuleGivesItsStatusAndCode) {
    const AccessRules loopback = rules_of(false);
    const AccessRules lan = rules_of(true);
    RequestFacts read;
    read.method = "GET";
    read.target = "/api/v2/datarefs";
    read.host = "localhost";
    RequestFacts write = read;
    write.method = "PATCH";
    write.content_type = "application/json";
    struct Case {
        const char* what;
        RequestFacts facts;
        const AccessRules* rules;
        int status;
    };
    // Takes the facts by value, so each row changes its own copy and read and write stay as they
    // were.
    auto with = [](RequestFacts f, auto change) {
        change(f);
        return f;
    };
    // Status 0 stands for a request let through. The token is compared exactly, so "secreT" and
    // "secret2" fail, while the word Bearer may be in either case.
    const Case cases[] = {
        {"a read", read, &loopback, 0},
        {"a write", write, &loopback, 0},
        {"a read from any origin", with(read, [](auto& f) { f.origin = "http://evil"; }), &loopback,
         0},
        {"a write from another origin", with(write, [](auto& f) { f.origin = "http://evil"; }),
         &loopback, 403},
        {"a write from the own origin", with(write, [](auto& f) { f.origin = "http://LOCALHOST"; }),
         &loopback, 0},
        {"a socket from another origin",
         with(read,
              [](auto& f) {
                  // The socket is a GET too, yet unlike a plain read it is held to the origin
                  // rule.
                  f.websocket = true;
                  f.origin = "null";
              }),
         &loopback, 403},
        {"a preflight", with(read, [](auto& f) { f.method = "OPTIONS"; }), &loopback, 403},
        {"a text write", with(write, [](auto& f) { f.content_type = "text/plain"; }), &loopback,
         415},
        {"a json write with a charset",
         with(write, [](auto& f) { f.content_type = " Application/JSON ; charset=utf-8"; }),
         &loopback, 0},
        {"a foreign host", with(read, [](auto& f) { f.host = "evil:8086"; }), &loopback, 421},
        {"no token", read, &lan, 401},
        {"a wrong token", with(read, [](auto& f) { f.authorization = "Bearer secreT"; }), &lan,
         401},
        {"a longer token", with(read, [](auto& f) { f.authorization = "Bearer secret2"; }), &lan,
         401},
        {"the token", with(read, [](auto& f) { f.authorization = "bearer secret"; }), &lan, 0},
        {"the token in the query",
         with(read, [](auto& f) { f.target = "/api/v2?x=1&token=secret"; }), &lan, 0},
    };
    for (const Case& c : cases) {
        const auto refusal = check_request(c.facts, *c.rules);
        EXPECT_EQ(refusal ? refusal->status : 0, c.status) << c.what;
        if (refusal) {
            EXPECT_FALSE(refusal->code.empty()) << c.what;
        }
    }
}

TEST(Access, ErrorBodiesAreJsonEvenForBadBytes) {
    // The quote is escaped, and the byte FF, invalid in UTF-8, becomes the replacement character
    // EF BF BD, so the body stays valid JSON.
    EXPECT_EQ(error_body("x_y", "m\"\xff"),
              "{\"error_code\":\"x_y\",\"error_message\":\"m\\\"\xef\xbf\xbd\"}");
}

} // namespace
} // namespace twkweb
