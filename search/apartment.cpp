// The shell's entry into the component apartment.
#include "search/apartment.h"

#include "regex/regex_component.h"

namespace quivella {

void EnterApartment() { regex::ApartmentInitialize(); }

void LeaveApartment() { regex::ApartmentUninitialize(); }

}  // namespace quivella
