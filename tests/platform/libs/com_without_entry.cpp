// A shared library that exports no registration entry point.
extern "C" __attribute__((visibility("default"))) int SomethingElse() {
    return 0;
}
