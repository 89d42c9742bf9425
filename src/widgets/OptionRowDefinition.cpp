#include "core/global.h"
#include "widgets/OptionRowDefinition.h"

void OptionRowDefinition::Init()
{
	name = CStdString();
	choices.clear();
	selectType = SELECT_ONE;
	layoutType = LAYOUT_SHOW_ALL_IN_ROW;
	bOneChoiceForAllPlayers = false;
	m_vEnabledForPlayers = { PLAYER_1, PLAYER_2 };
	m_bExportOnChange = false;
}
