#pragma once

#include "recording_shell_events.h"
#include "store_choice_fixture.h"

#include "helpers/app_globals.h"
#include "shell/shell_events.h"

#include <QTest>

#include <string>

// A load-data tab on the store of the parameter, with the fake back office
// signed in, the messages for the message bar recorded and no hidden feature.
class LoadTabTest : public StoreChoiceTest {
protected:
    void SetUp() override {
        StoreChoiceTest::SetUp();
        AppGlobals::userRoles.clear();
        ShellEvents::install(&m_shell);
    }
    void TearDown() override {
        ShellEvents::uninstall(&m_shell);
        AppGlobals::userRoles.clear();
        StoreChoiceTest::TearDown();
    }

    template <typename Done> static bool waitUntil(Done done, int timeoutMs = 20000) {
        return QTest::qWaitFor(done, timeoutMs);
    }
    // Console lines captured so far that begin with the text.
    long long linesStartingWith(const std::string& prefix) const {
        long long count = 0;
        for (const std::string& line : m_log.lines())
            count += line.rfind(prefix, 0) == 0 ? 1 : 0;
        return count;
    }
    // The console lines captured so far that are any of the texts, in order.
    std::vector<std::string> linesAmong(const std::vector<std::string>& texts) const {
        std::vector<std::string> found;
        for (const std::string& line : m_log.lines())
            if (std::find(texts.begin(), texts.end(), line) != texts.end())
                found.push_back(line);
        return found;
    }
    // Rows of the parameter's store counted by a COUNT(*) query.
    long long countOf(const std::string& table) {
        const Rows rows = storedRows("SELECT COUNT(*) AS n FROM " + table);
        return rows.at(0).at("n").get<long long>();
    }

    RecordingShellEvents m_shell;
    LogCapture m_log;
};
