// The process-wide city links and the civilisation-set event.
#include "city/city_links.h"

void ResetCityLinks() { City() = CityLinks{}; }

engine::Event<>& OnKySet() {
  static engine::Event<> event;
  return event;
}
