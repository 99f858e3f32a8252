#pragma once

#include <atomic>

namespace zv::platform {

/// The one seam through which a platform service is reached: the installed implementation when a
/// test (or an embedding program) installed one, else the platform's default implementation.
template <class Interface>
class ServiceSeam {
public:
    /// The implementation in use.
    static Interface& Get() {
        Interface* installed = installed_.load(std::memory_order_acquire);
        return installed != nullptr ? *installed : DefaultInstance();
    }
    /// Installs an implementation (nullptr restores the default); returns the previous one.
    static Interface* Install(Interface* impl) { return installed_.exchange(impl); }

private:
    // Defined by the platform's implementation file of each service.
    static Interface& DefaultInstance();
    static inline std::atomic<Interface*> installed_{nullptr};
};

/// Installs an implementation for the lifetime of this object (tests).
template <class Interface>
class ScopedService {
public:
    explicit ScopedService(Interface& impl) : previous_(ServiceSeam<Interface>::Install(&impl)) {}
    ~ScopedService() { ServiceSeam<Interface>::Install(previous_); }
    ScopedService(const ScopedService&) = delete;
    ScopedService& operator=(const ScopedService&) = delete;

private:
    Interface* previous_;
};

}  // namespace zv::platform
