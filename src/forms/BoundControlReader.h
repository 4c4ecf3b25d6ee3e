#pragma once

// The widget half of the business objects' binding: lets them read a bound control's value
// (Text of a combo, BoundText, a date box's Value) the way the window binder fills it.
namespace BoundControlReader {
void install();
}
