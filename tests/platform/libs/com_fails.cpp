// A component library whose registration entry points fail with a negative HRESULT.
#include <cstdint>

// E_FAIL as a 32-bit HRESULT (only the low 32 bits count).
extern "C" __attribute__((visibility("default"))) long DllRegisterServer() {
    return -1;
}
extern "C" __attribute__((visibility("default"))) long DllUnregisterServer() {
    return static_cast<long>(UINT32_C(0x80004005));
}
