// Where each part of the program finds its services: the interface's own defaults until
// the application (or a test host) installs an implementation.
#pragma once

template <class Services>
class ServicesSlot {
public:
    // The services in effect (never null).
    static Services* Get() { return current_ ? current_ : &defaults_; }
    // Null puts the defaults back.
    static void Set(Services* services) { current_ = services; }

private:
    static inline Services defaults_;
    static inline Services* current_ = nullptr;
};
