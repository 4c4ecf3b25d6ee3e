#pragma once

// The company parameters of the session (see Session.h), loaded from the company database.
namespace Module1 {

// Loads KO_PAR, KO_INFO.PlanC and the closed months of KO_INCHIDERI of the session's database
// into the session values. Null columns take their defaults. On any failure the standard error
// report is shown and every parameter keeps the value it had before the call.
void InitParaSoc();

}
