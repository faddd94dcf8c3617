// The money display's pulse.
#include "city/money_text.h"

void MoneyText::OnMoneyChange() {
  if (pulse != nullptr && !pulse->destroyed()) pulse->Restart();
}
