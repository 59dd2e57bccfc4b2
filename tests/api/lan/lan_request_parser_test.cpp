/*
 * Feeds raw request bytes to a LanRequestParser and checks what it reports. One test cuts the same
 * request into pieces of different sizes and expects the same method, target, headers and body
 * each time. The other feeds each of a table of requests in one call to a fresh parser and
 * compares the stage, failure status and whether the head counts as read.
 */
#include "api/lan/lan_request_parser.h"

#include <gtest/gtest.h>

using Stage = LanRequestParser::Stage;

TEST(LanRequestParserTest, ARequestFedByteByByteReadsAsWhenFedWhole) {
    // The body is 15 bytes of JSON plus CRLF, which makes the declared 17, so EXTRA lies past the
    // end and must not change the finished result.
    const std::string request = "POST /receive HTTP/1.1\r\nHost: a\r\nX-Notification-Key:  k1 \r\n"
                                "Content-Length: 17\r\n\r\n{\"title\":\"Tea\"}\r\nEXTRA";
    for (size_t piece : {request.size(), size_t(1), size_t(3)}) {
        SCOPED_TRACE(piece);
        LanRequestParser parser;
        Stage stage = Stage::head;
        const size_t lineEnd = request.find('\n');
        for (size_t at = 0; at < request.size(); at += piece) {
            // The first newline is byte 23, so in pieces of three the line is still unread before
            // byte 21 and read before byte 24.
            EXPECT_EQ(parser.requestLineRead(), at > lineEnd) << "before byte " << at;
            stage = parser.feed(std::string_view(request).substr(at, piece));
        }
        ASSERT_EQ(stage, Stage::complete);
        EXPECT_EQ(parser.method(), "POST");
        EXPECT_EQ(parser.target(), "/receive");
        EXPECT_EQ(parser.header("x-notification-key"), "k1");
        EXPECT_EQ(parser.header("Host"), "a");
        EXPECT_EQ(parser.header("Accept"), std::nullopt);
        EXPECT_EQ(parser.body(), "{\"title\":\"Tea\"}\r\n") << "exactly Content-Length bytes";
    }
}

TEST(LanRequestParserTest, RefusalsAndTheirStatus) {
    struct Case {
        const char* name;
        std::string bytes;
        Stage stage;
        // Stays 0 unless the stage is failed.
        int status;
        // True even for the 413 case, where the head parses and only the declared size is refused;
        // the other failures leave it false.
        bool headRead;
    };
    const std::vector<Case> cases{
        {"no body", "GET / HTTP/1.1\r\n\r\n", Stage::complete, 0, true},
        {"waiting for the body", "POST / HTTP/1.1\r\nContent-Length: 5\r\n\r\nab", Stage::body, 0, true},
        {"body at the limit", "POST / HTTP/1.1\r\nContent-Length: 65536\r\n\r\n", Stage::body, 0, true},
        {"body over the limit", "POST / HTTP/1.1\r\nContent-Length: 65537\r\n\r\n", Stage::failed, 413, true},
        {"huge length", "POST / HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\n", Stage::failed, 400,
         false},
        {"two lengths", "POST / HTTP/1.1\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\n", Stage::failed,
         400, false},
        {"signed length", "POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", Stage::failed, 400, false},
        {"chunked", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", Stage::failed, 501, false},
        {"not http", "hello there\r\n\r\n", Stage::failed, 400, false},
        {"bad header", "GET / HTTP/1.1\r\nno colon\r\n\r\n", Stage::failed, 400, false},
        {"endless head", "GET / HTTP/1.1\r\nX: " + std::string(20000, 'a'), Stage::failed, 431, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LanRequestParser parser;
        EXPECT_EQ(parser.feed(c.bytes), c.stage);
        EXPECT_EQ(parser.failureStatus(), c.status);
        EXPECT_EQ(parser.headRead(), c.headRead);
    }
}
