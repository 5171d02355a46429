// The controls' objects for screen readers: an IAccessible over the system's standard one.
#include "app/windows/accessibility.h"

#include <commctrl.h>
#include <oleacc.h>

#include <new>
#include <utility>

namespace quivella::windows {
namespace {

constexpr UINT_PTR kSubclassId = 0x51;  // one subclass of the program's on each control

// Tells whether child names the object itself rather than one of its children.
bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

// Returns text as a new BSTR for out, S_OK; S_FALSE with no BSTR when text is empty.
HRESULT ReturnText(const std::wstring& text, BSTR* out) {
  if (out == nullptr) {
    return E_POINTER;
  }
  *out = nullptr;
  if (text.empty()) {
    return S_FALSE;
  }
  *out = ::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

// COM objects are destroyed by their own Release, never through an interface pointer: the
// interfaces have no virtual destructor by design.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

// The control's object: the answers of its AccessibleAnswers about itself, the system's standard
// object's for the rest (and for everything once the answers are gone with the window).
class AccessibleControl final : public IAccessible {
 public:
  AccessibleControl(IAccessible* standard, std::weak_ptr<const AccessibleAnswers> answers)
      : system(standard), given(std::move(answers)) {}
  AccessibleControl(const AccessibleControl&) = delete;
  AccessibleControl& operator=(const AccessibleControl&) = delete;

  // IUnknown. IOleWindow is the system object's (it names the control's window); every other
  // interface of it stays its own, since a reader that found one would bypass these answers.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
    if (out == nullptr) {
      return E_POINTER;
    }
    *out = nullptr;
    if (id == IID_IUnknown || id == IID_IDispatch || id == __uuidof(IAccessible)) {
      *out = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    if (id == IID_IOleWindow) {
      return system->QueryInterface(id, out);
    }
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references;
    if (left == 0) {
      delete this;
    }
    return left;
  }

  // IDispatch: the system object's.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    return system->GetTypeInfoCount(count);
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
    return system->GetTypeInfo(index, locale, info);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID id, LPOLESTR* names, UINT count, LCID locale,
                                          DISPID* ids) override {
    return system->GetIDsOfNames(id, names, count, locale, ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID id, LCID locale, WORD flags,
                                   DISPPARAMS* parameters, VARIANT* result, EXCEPINFO* exception,
                                   UINT* wrong) override {
    return system->Invoke(member, id, locale, flags, parameters, result, exception, wrong);
  }

  // IAccessible: the answers about the object itself.
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    const auto answers = Answers(child);
    if (answers == nullptr || !answers->name) {
      return system->get_accName(child, name);
    }
    return ReturnText(answers->name(), name);
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    const auto answers = Answers(child);
    if (answers == nullptr || !answers->value) {
      return system->get_accValue(child, value);
    }
    return ReturnText(answers->value(), value);
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
    const auto answers = Answers(child);
    if (answers == nullptr || !answers->description) {
      return system->get_accDescription(child, description);
    }
    return ReturnText(answers->description(), description);
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    const auto answers = Answers(child);
    if (answers == nullptr || answers->role == 0) {
      return system->get_accRole(child, role);
    }
    if (role == nullptr) {
      return E_POINTER;
    }
    ::VariantInit(role);
    role->vt = VT_I4;
    role->lVal = answers->role;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    const HRESULT result = system->get_accState(child, state);
    const auto answers = Answers(child);
    if (answers == nullptr || state == nullptr) {
      return result;
    }
    if (FAILED(result) || state->vt != VT_I4) {
      ::VariantClear(state);
      state->vt = VT_I4;
      state->lVal = 0;
    }
    state->lVal &= ~answers->removedStates;
    if (answers->addedStates) {
      state->lVal |= answers->addedStates();
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    const auto answers = Answers(child);
    if (answers == nullptr || !answers->defaultAction) {
      return system->get_accDefaultAction(child, action);
    }
    return ReturnText(answers->defaultAction(), action);
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    const auto answers = Answers(child);
    if (answers == nullptr || !answers->doDefaultAction) {
      return system->accDoDefaultAction(child);
    }
    answers->doDefaultAction();
    return S_OK;
  }

  // IAccessible: the rest is the system object's.
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    return system->get_accParent(parent);
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
    return system->get_accChildCount(count);
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
    return system->get_accChild(child, object);
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
    return system->get_accHelp(child, help);
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override {
    return system->get_accHelpTopic(file, child, topic);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
    return system->get_accKeyboardShortcut(child, shortcut);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override {
    return system->get_accFocus(child);
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
    return system->get_accSelection(children);
  }
  HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override {
    return system->accSelect(flags, child);
  }
  HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                        VARIANT child) override {
    return system->accLocation(left, top, width, height, child);
  }
  HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
    return system->accNavigate(direction, start, end);
  }
  HRESULT STDMETHODCALLTYPE accHitTest(LONG left, LONG top, VARIANT* child) override {
    return system->accHitTest(left, top, child);
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
    return system->put_accValue(child, value);
  }

 private:
  ~AccessibleControl() { system->Release(); }

  // Returns the answers when child is the object itself and the window still gives them.
  std::shared_ptr<const AccessibleAnswers> Answers(const VARIANT& child) const {
    return IsSelf(child) ? given.lock() : nullptr;
  }

  IAccessible* system;
  std::weak_ptr<const AccessibleAnswers> given;
  ULONG references = 1;
};

#pragma GCC diagnostic pop

// Answers WM_GETOBJECT for the client object with an AccessibleControl; other requests, and a
// system without a standard object, get the control's own answer.
LRESULT CALLBACK AccessibleSubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                        UINT_PTR id, DWORD_PTR data) {
  auto* answers = reinterpret_cast<std::weak_ptr<const AccessibleAnswers>*>(data);
  if (message == WM_GETOBJECT && static_cast<LONG>(lParam) == OBJID_CLIENT) {
    IAccessible* standard = nullptr;
    if (SUCCEEDED(::CreateStdAccessibleObject(hwnd, OBJID_CLIENT, __uuidof(IAccessible),
                                              reinterpret_cast<void**>(&standard))) &&
        standard != nullptr) {
      auto* object = new (std::nothrow) AccessibleControl(standard, *answers);
      if (object == nullptr) {
        standard->Release();
      } else {
        const LRESULT result = ::LresultFromObject(__uuidof(IAccessible), wParam, object);
        object->Release();
        return result;
      }
    }
  }
  if (message == WM_NCDESTROY) {
    ::RemoveWindowSubclass(hwnd, AccessibleSubclassProc, id);
    delete answers;
  }
  return ::DefSubclassProc(hwnd, message, wParam, lParam);
}

}  // namespace

bool ServeAccessibleObject(HWND control, std::shared_ptr<const AccessibleAnswers> answers) {
  auto* held = new (std::nothrow) std::weak_ptr<const AccessibleAnswers>(std::move(answers));
  if (held == nullptr) {
    return false;
  }
  if (!::SetWindowSubclass(control, AccessibleSubclassProc, kSubclassId,
                           reinterpret_cast<DWORD_PTR>(held))) {
    delete held;
    return false;
  }
  return true;
}

}  // namespace quivella::windows
