#include "core/global.h"
#include "widgets/PercentageDisplay.h"

// Stands in for the percentage read-out until its own implementation lands.
PercentageDisplay::PercentageDisplay() {}
void PercentageDisplay::Load( PlayerNumber, PlayerStageStats *, const CStdString &, bool ) {}
void PercentageDisplay::TurnOff() {}
