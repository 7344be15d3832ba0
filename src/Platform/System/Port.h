#pragma once

namespace pelio {

// A port is an interface through which lower code calls higher code. Its default bodies are what happens while it is
// unconnected: a completion runs once with a failure, and nothing reports success.
//
//     port<Navigator>().GotoBookStore(true);
//
// App/Wiring.cpp connects the ports at start-up.

namespace detail {
template <class Interface>
inline Interface* connectedPort = nullptr;
}

template <class Interface>
Interface& port() {
    static Interface* const unconnected = new Interface;
    return detail::connectedPort<Interface> ? *detail::connectedPort<Interface> : *unconnected;
}

template <class Interface>
bool isPortConnected() {
    return detail::connectedPort<Interface> != nullptr;
}

// The implementation must outlive its connection; null disconnects. Name the interface: connectPort<Navigator>(&root).
template <class Interface>
void connectPort(Interface* implementation) {
    detail::connectedPort<Interface> = implementation;
}

} // namespace pelio
