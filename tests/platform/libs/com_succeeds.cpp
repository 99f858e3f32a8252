// A component library whose registration entry points succeed.
extern "C" __attribute__((visibility("default"))) long DllRegisterServer() {
    return 0;
}
extern "C" __attribute__((visibility("default"))) long DllUnregisterServer() {
    return 1;
}
