/*
 * Records each listener it puts on the event bus, so that Clear can remove exactly those with the
 * same scope, name, signature and callback.
 */
#include "src/core/Subscriptions.h"

namespace Corekit {

void Subscriptions::Hold(const Entry& entry)
{
    for (const Entry& held : m_entries) {
        if (held.scope == entry.scope && held.name == entry.name && held.signature == entry.signature &&
            held.callback == entry.callback) {
            return;
        }
    }
    const EventScope scope(entry.scope);
    // A null handle marks a global event, which the bus takes as a null scope pointer.
    Detail::EventBus::Add(entry.scope.IsNull() ? nullptr : &scope, entry.name, {entry.signature, entry.callback});
    m_entries.push_back(entry);
}

void Subscriptions::Clear()
{
    for (const Entry& e : m_entries) {
        const EventScope scope(e.scope);
        Detail::EventBus::Remove(e.scope.IsNull() ? nullptr : &scope, e.name, e.signature, e.callback);
    }
    m_entries.clear();   // keeps the capacity for the next enable
}

} // namespace Corekit
