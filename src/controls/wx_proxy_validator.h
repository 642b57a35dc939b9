// A validator that hands every event it leaves unhandled to a target event
// handler, so an object that is not a window can receive the clicks, keys and
// text events of controls that are not its own.
#pragma once

#include <wx/event.h>
#include <wx/validate.h>

/// T is a validator class with a copy constructor. The target is not owned
/// and must outlive every window holding this validator or a clone of it.
///
/// A window gives its events to its validator through ProcessEventLocally,
/// which tries the validator's own tables and then its chain of next
/// handlers: the target is that next handler, so it sees exactly the events
/// T did not handle (a character T's filter refused never reaches it).
template <class T>
class wxProxyValidator : public T
{
public:
    wxProxyValidator(wxEvtHandler* target, const T& validator)
        : T(validator), m_target(target)
    {
        Link();
    }

    wxProxyValidator(const wxProxyValidator& other) : T(other), m_target(other.m_target)
    {
        Link();
    }

    ~wxProxyValidator() override
    {
        // Leave the target's own handler links alone when we go.
        this->SetNextHandler(nullptr);
    }

    wxObject* Clone() const override { return new wxProxyValidator(*this); }

    /// T's handling first; what it leaves goes to the target, if any.
    bool ProcessEvent(wxEvent& event) override { return T::ProcessEventLocally(event); }

    wxEvtHandler* GetTarget() const { return m_target; }

private:
    void Link()
    {
        // SetNextHandler only records the link; it does not touch the
        // target's previous-handler pointer, which the target may use itself.
        this->SetNextHandler(m_target);
    }

    wxEvtHandler* m_target;
};
