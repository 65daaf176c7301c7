/*
 * Answers a screen reader's WM_GETOBJECT for the client area of a control whose kind has a nonzero
 * accessibleRole. It wraps the platform's standard object in ControlAccessible. The wrapper
 * supplies its own name, value, role and default action, reports no description, help or shortcut
 * key, and passes every other question to the standard object. Each call looks the control up
 * again by its window, so once the record no longer answers for that window, every question falls
 * back to the standard object.
 */
#include "ui/accessible.h"

#include <oleacc.h>

#include "runtime/wide.h"
#include "ui/loaded_window.h"

namespace {

// oleacc.dll is loaded from the system folder when a reader first asks: it
// is not one of the DLLs that Windows always takes from there, so an import
// would let a planted copy beside the installer be loaded.
struct Oleacc {
    decltype(&CreateStdAccessibleObject) createStandard = nullptr;
    decltype(&LresultFromObject) lresultFromObject = nullptr;
};

// Only the first call tries the load, because tried is set before loading; a failed load or a
// missing export is not retried. Null unless both functions were found.
const Oleacc* oleacc() {
    static Oleacc functions;
    static bool tried = false;
    if (!tried) {
        tried = true;
        wchar_t path[MAX_PATH];
        // Twelve characters are kept free for the eleven of "\oleacc.dll" and its terminator. A
        // result at or above the limit is a size the buffer could not hold, so it is refused.
        UINT n = GetSystemDirectoryW(path, MAX_PATH - 12);
        if (n > 0 && n < MAX_PATH - 12) {
            lstrcpyW(path + n, L"\\oleacc.dll");
            if (HMODULE module = LoadLibraryW(path)) {
                functions.createStandard = reinterpret_cast<decltype(&CreateStdAccessibleObject)>(
                    reinterpret_cast<void*>(GetProcAddress(module, "CreateStdAccessibleObject")));
                functions.lresultFromObject = reinterpret_cast<decltype(&LresultFromObject)>(
                    reinterpret_cast<void*>(GetProcAddress(module, "LresultFromObject")));
            }
        }
    }
    return functions.createStandard && functions.lresultFromObject ? &functions : nullptr;
}

BSTR wideCopy(const char* text) { return SysAllocString(WideText(text)); }

// SysAllocStringLen makes room for n characters plus the terminator, which is why GetWindowTextW
// is given n + 1.
BSTR windowTextCopy(HWND hwnd) {
    int n = GetWindowTextLengthW(hwnd);
    BSTR b = SysAllocStringLen(nullptr, n);
    if (b) GetWindowTextW(hwnd, b, n + 1);
    return b;
}

// Only the object itself, not a child identifier, gets this file's own answers.
bool isSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

// An answer of a BSTR: S_FALSE (and null) when it is empty.
HRESULT answerText(BSTR text, BSTR* out) {
    // An empty string is freed and answered like a failed allocation: a null output with S_FALSE.
    if (text && !*text) {
        SysFreeString(text);
        text = nullptr;
    }
    *out = text;
    return text ? S_OK : S_FALSE;
}

class ControlAccessible final : public IAccessible {
public:
    // Takes over one reference to the standard object, released only when this object's count
    // reaches zero.
    ControlAccessible(HWND hwnd, IAccessible* standard) : hwnd_(hwnd), std_(standard) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (riid == __uuidof(IUnknown) || riid == __uuidof(IDispatch) ||
            riid == __uuidof(IAccessible)) {
            *out = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&refs_); }
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG n = InterlockedDecrement(&refs_);
        if (n == 0) {
            std_->Release();
            delete this;
        }
        return n;
    }

    // Readers call the interface directly; it has no type information.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override {
        *n = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) override {
        return E_NOTIMPL;
    }

    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** p) override { return std_->get_accParent(p); }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* n) override {
        return std_->get_accChildCount(n);
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT c, IDispatch** p) override {
        return std_->get_accChild(c, p);
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* out) override {
        const Control* c = control();
        if (!c || !isSelf(child)) return std_->get_accName(child, out);
        // The layout's name wins; without one the window's caption is used, so an empty caption
        // gives S_FALSE.
        return answerText(c->layout->name ? wideCopy(c->layout->name) : windowTextCopy(hwnd_), out);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* out) override {
        const Control* c = control();
        if (!c || !isSelf(child)) return std_->get_accValue(child, out);
        // The kind's value is tried first, written into a 16-character buffer. Next comes the
        // caption, where the layout marks it as the value. Otherwise the standard object answers.
        if (c->kind->accessibleValue) {
            wchar_t value[16];
            c->kind->accessibleValue(*c, value);
            return answerText(SysAllocString(value), out);
        }
        if (c->layout->captionIsValue) return answerText(windowTextCopy(hwnd_), out);
        return std_->get_accValue(child, out);
    }
    // No description, help or shortcut key.
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT, BSTR* out) override { return none(out); }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* out) override {
        const Control* c = control();
        if (!c || !isSelf(child)) return std_->get_accRole(child, out);
        // A label that the keyboard reaches acts as a button.
        out->vt = VT_I4;
        // A nonzero tabOrder overrides the kind's role.
        out->lVal = c->layout->tabOrder ? ROLE_SYSTEM_PUSHBUTTON : c->kind->accessibleRole;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT c, VARIANT* out) override {
        return std_->get_accState(c, out);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR* out) override { return none(out); }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, long* topic) override {
        *topic = 0;
        return none(file);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT, BSTR* out) override {
        return none(out);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* out) override { return std_->get_accFocus(out); }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* out) override {
        return std_->get_accSelection(out);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT c, BSTR* out) override {
        return std_->get_accDefaultAction(c, out);
    }
    HRESULT STDMETHODCALLTYPE accSelect(long f, VARIANT c) override { return std_->accSelect(f, c); }
    HRESULT STDMETHODCALLTYPE accLocation(long* x, long* y, long* w, long* h, VARIANT c) override {
        return std_->accLocation(x, y, w, h, c);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long d, VARIANT s, VARIANT* out) override {
        return std_->accNavigate(d, s, out);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* out) override {
        return std_->accHitTest(x, y, out);
    }
    // Raised later, from the message loop: what a click raises may open a
    // dialog, which must not run inside the reader's call.
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        const Control* c = control();
        // The standard object's action is used when the kind has no activate. Otherwise S_OK is
        // returned as soon as kMsgActivate is posted, before the action runs.
        if (!c || !isSelf(child) || !c->kind->activate) return std_->accDoDefaultAction(child);
        PostMessageW(hwnd_, kMsgActivate, 0, 0);
        return S_OK;
    }
    // Names and values are the installer's, not the reader's, to change.
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

private:
    static HRESULT none(BSTR* out) {
        *out = nullptr;
        return S_FALSE;
    }

    // The control, while its window lives.
    const Control* control() const { return controlOfWindow(hwnd_); }

    // The creator's reference, which answerAccessibleObject drops once LresultFromObject holds its
    // own.
    LONG refs_ = 1;
    HWND hwnd_;
    IAccessible* std_;
};

}  // namespace

LRESULT answerAccessibleObject(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    const Control* c = controlOfWindow(hwnd);
    // lParam is compared as a LONG so that OBJID_CLIENT matches whether its 32 bits arrive sign-
    // or zero-extended in a 64-bit LPARAM.
    if (static_cast<LONG>(lParam) != OBJID_CLIENT || !c || !c->kind->accessibleRole) return 0;
    const Oleacc* functions = oleacc();
    IAccessible* standard = nullptr;
    if (!functions || FAILED(functions->createStandard(hwnd, OBJID_CLIENT, __uuidof(IAccessible),
                                                       reinterpret_cast<void**>(&standard))))
        return 0;
    auto* object = new ControlAccessible(hwnd, standard);
    // LresultFromObject keeps its own reference for the reader. The Release below drops the one
    // made by new, so the object lives while the reader holds it.
    LRESULT answer = functions->lresultFromObject(__uuidof(IAccessible), wParam, object);
    object->Release();
    return answer;
}
