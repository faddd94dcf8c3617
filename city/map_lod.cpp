// Switching the map between its near and far look.
#include "city/map_lod.h"

void MapLod::OnCamDisChance(float dis) {
  const bool near = dis <= nearAmount;
  if (farGo != nullptr) farGo->SetActive(!near);
  if (nearGo != nullptr) nearGo->SetActive(near);
}
