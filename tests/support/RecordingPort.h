#pragma once

#include "links/HandOff.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace testsupport {

// A hand-off port that records every call in order, as text, and keeps its own atom table with
// the Windows rules (no empty names, at most 255 characters). `windows` names the classes that
// have a window. The hand-off text shows as "<text>" in the record.
class RecordingPort : public links::HandOffPort {
public:
    std::set<std::u16string> windows;
    std::u16string text;
    std::vector<std::string> calls;
    std::map<links::AtomId, std::u16string> liveAtoms;

    links::AtomId addAtom(std::u16string_view name) override
    {
        if (name.empty() || name.size() > links::kMaxAtomNameLength) {
            calls.push_back("add " + show(name) + " = 0");
            return 0;
        }
        const links::AtomId atom = m_next++;
        liveAtoms[atom] = std::u16string(name);
        calls.push_back("add " + show(name));
        return atom;
    }

    void deleteAtom(links::AtomId atom) override
    {
        auto it = liveAtoms.find(atom);
        calls.push_back("delete " + (it == liveAtoms.end() ? std::string("unknown atom") : show(it->second)));
        if (it != liveAtoms.end()) liveAtoms.erase(it);
    }

    links::WindowId findWindow(std::u16string_view className) override
    {
        const bool found = windows.count(std::u16string(className)) > 0;
        calls.push_back("find " + links::toUtf8(className) + (found ? "" : " = none"));
        if (!found) return 0;
        m_classOf[m_nextWindow] = std::u16string(className);
        return m_nextWindow++;
    }

    void sendMessage(links::WindowId window, std::uint32_t message, std::uintptr_t wParam,
                     std::intptr_t lParam) override
    {
        calls.push_back("send " + links::toUtf8(m_classOf[window]) + " " + std::to_string(message) + " " +
                        name(static_cast<links::AtomId>(wParam)) + " " +
                        name(static_cast<links::AtomId>(lParam)));
    }

private:
    std::string show(std::u16string_view value) const
    {
        return value == text ? "<text>" : links::toUtf8(value);
    }
    std::string name(links::AtomId atom) const
    {
        if (atom == 0) return "0";
        auto it = liveAtoms.find(atom);
        return it == liveAtoms.end() ? "dead atom" : show(it->second);
    }

    links::AtomId m_next = 0xC000;
    links::WindowId m_nextWindow = 100;
    std::map<links::WindowId, std::u16string> m_classOf;
};

} // namespace testsupport
