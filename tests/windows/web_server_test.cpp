// The web server's sockets on Windows: a program started with inherited handles (by the
// simulator, another plug-in, or ours for the browser) must not keep the port once the server
// has stopped.
#include "twkweb/src/server.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace twkweb {
namespace {

// This test program again, held suspended: it only has to exist with what it inherited.
PROCESS_INFORMATION start_inheriting_child() {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_list_tests";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    EXPECT_TRUE(CreateProcessW(self, command.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED,
                               nullptr, nullptr, &startup, &child));
    return child;
}

TEST(WindowsWebServer, AChildWithInheritedHandlesNeitherHoldsTheServerNorKeepsThePort) {
    auto first = Server::start({});
    ASSERT_TRUE(first) << first.error_text();
    ServerConfig again;
    again.rules.port = first.value()->port();
    const PROCESS_INFORMATION child = start_inheriting_child();
    // A socket the child had would keep the server's accept pending: stopping would wait until
    // the child ended.
    std::atomic<bool> stopped = false;
    std::thread stopping([&] {
        first.value().reset();
        stopped = true;
    });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!stopped && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(stopped) << "stopping the server waited for a child process";
    if (stopped) {
        auto second = Server::start(again);
        EXPECT_TRUE(second) << second.error_text();
    }
    TerminateProcess(child.hProcess, 0);
    WaitForSingleObject(child.hProcess, INFINITE);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    stopping.join();
}

TEST(WindowsWebServer, APortInUseIsRefusedInWords) {
    auto first = Server::start({});
    ASSERT_TRUE(first) << first.error_text();
    ServerConfig same;
    same.rules.port = first.value()->port();
    auto second = Server::start(same);
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error_text(), "cannot listen on 127.0.0.1 port " +
                                       std::to_string(same.rules.port) + ": the port is in use");
}

} // namespace
} // namespace twkweb
