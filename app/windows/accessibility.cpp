// Annotating the controls for screen readers through the system's accessibility proxies.
#include <initguid.h>  // defines the annotation service's GUIDs in this file

#include "app/windows/accessibility.h"

#include <oleacc.h>

#include <string>

#include "app/windows/com_pointer.h"
#include "app/windows/wide_text.h"

namespace quivella::windows {
namespace {

// The link's default action, as screen readers announce it.
constexpr const wchar_t* kLinkAction = L"跳转";

// Creates the system's annotation service into services; false when it has none.
bool CreateAnnotationService(ComPointer<IAccPropServices>& services) {
  return SUCCEEDED(::CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IAccPropServices,
                                      reinterpret_cast<void**>(services.Out()))) &&
         services;
}

}  // namespace

bool NameControls(const std::array<HWND, kControlTable.size()>& controls) {
  ComPointer<IAccPropServices> services;
  if (!CreateAnnotationService(services)) {
    return false;
  }
  bool taken = true;
  for (std::size_t index = 0; index < controls.size(); ++index) {
    HWND control = controls[index];
    const ControlDescription& description = kControlTable[index];
    if (control == nullptr) {
      continue;
    }
    if (description.accessibleName != nullptr) {
      const std::wstring name = FromUtf8(description.accessibleName);
      taken = SUCCEEDED(services->SetHwndPropStr(control, static_cast<DWORD>(OBJID_CLIENT),
                                                 CHILDID_SELF, PROPID_ACC_NAME, name.c_str())) &&
              taken;
    }
    if (description.kind == ControlKind::Hyperlink) {
      const std::wstring name = FromUtf8(description.text);
      VARIANT role;
      ::VariantInit(&role);
      role.vt = VT_I4;
      role.lVal = ROLE_SYSTEM_LINK;
      const DWORD client = static_cast<DWORD>(OBJID_CLIENT);
      taken = SUCCEEDED(services->SetHwndProp(control, client, CHILDID_SELF, PROPID_ACC_ROLE,
                                              role)) &&
              SUCCEEDED(services->SetHwndPropStr(control, client, CHILDID_SELF, PROPID_ACC_NAME,
                                                 name.c_str())) &&
              SUCCEEDED(services->SetHwndPropStr(control, client, CHILDID_SELF,
                                                 PROPID_ACC_DEFAULTACTION, kLinkAction)) &&
              taken;
    }
  }
  return taken;
}

void ForgetControlNames(const std::array<HWND, kControlTable.size()>& controls) {
  ComPointer<IAccPropServices> services;
  if (!CreateAnnotationService(services)) {
    return;
  }
  MSAAPROPID properties[] = {PROPID_ACC_NAME, PROPID_ACC_ROLE, PROPID_ACC_DEFAULTACTION};
  for (HWND control : controls) {
    if (control != nullptr) {
      services->ClearHwndProps(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                               properties, static_cast<int>(std::size(properties)));
    }
  }
}

}  // namespace quivella::windows
