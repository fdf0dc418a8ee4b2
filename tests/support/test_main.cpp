// Test entry point: every test program runs with a QApplication on the
// offscreen platform, so window tests run without a display.
#include <QApplication>
#include <gtest/gtest.h>

#ifdef TESMIRA_ASAN_OPTIONS
// The sanitizers read these before main; ASAN_OPTIONS and UBSAN_OPTIONS in the
// environment still override them flag by flag.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
    return TESMIRA_ASAN_OPTIONS;
}
extern "C" __attribute__((visibility("default"), used)) const char* __ubsan_default_options() {
    return TESMIRA_UBSAN_OPTIONS;
}
#endif

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
