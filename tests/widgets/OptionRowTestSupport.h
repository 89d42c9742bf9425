/*
 * Gives option row tests a theme on disk and short ways to build a definition, a handler and a
 * loaded row. The constructor writes the fonts, graphics and metrics first, so a test body can
 * call MakeRow at once. MakeHandler fills a definition from a command, and Def builds one by hand;
 * either can then go to MakeRow.
 */
#ifndef OPTION_ROW_TEST_SUPPORT_H
#define OPTION_ROW_TEST_SUPPORT_H

// Option rows over the wheels' fixture theme: the row group "TestRow" (items
// from x 0 to 100 with a gap of 10, every font 8 pixels a character, the
// underline sheet's ends 16 wide), the option icon groups and both players
// joined as humans.

#include "core/global.h"
#include "WheelTestSupport.h"
#include "themes/Command.h"
#include "widgets/OptionRow.h"
#include "widgets/OptionRowHandler.h"
#include <memory>

struct OptionRowFixture: WheelFixture
{
	OptionRowFixture()
	{
		for( const char *f: { "TestRow item", "TestRow title", "TestRow icon", "OptionIconRow icon" } )
		{
			// The six Line entries match the six rows of the 16x6 sheet written next. At 128 by 96
			// pixels each cell is 8 wide and 16 high.
			Write( ssprintf( "Themes/readouts/Fonts/%s.ini", f ), "[common]\nDefaultWidth=8\n[main]\nLine 0= !\"#$%&'()*+,-./\nLine 1=0123456789:;<=>?\nLine 2=@ABCDEFGHIJKLMNO\nLine 3=PQRSTUVWXYZ[\\]^_\nLine 4=`abcdefghijklmno\nLine 5=pqrstuvwxyz{|}~\n" );
			WriteImage( ssprintf( "Themes/readouts/Fonts/%s 16x6.png", f ), 128, 96 );
		}
		// Each 48 by 16 image holds 3 by 2 frames, so one frame is 16 by 8.
		for( const char *g: { "TestRow underline 3x2", "TestRow cursor 3x2", "TestRow icon 3x2", "OptionIconRow icon 3x2" } )
			WriteImage( ssprintf( "Themes/readouts/Graphics/%s.png", g ), 48, 16 );
		WriteImage( "Themes/readouts/Graphics/TestRow bullet.png", 8, 8 );
		SetMetrics( RowMetrics() );
		for( int p = 0; p < NUM_PLAYERS; ++p )
			GAMESTATE->m_bSideIsJoined[p] = true;
	}

	static std::string RowMetrics()
	{
		return "[Common]\nMaxCourseEntriesBeforeShowVarious=3\n"
			"[OptionNames]\nNextRow=Next\nExit=Exit\nOn=ON\n"
			"[OptionIcon]\nTextZoom=1\nTextOffsetX=0\nTextOffsetY=0\nTextHAlign=1\nTextVAlign=1\nUppercase=0\nTextWidth=64\n"
			"[OptionIconRow]\nSpacingX=20\nSpacingY=0\n"
			"[TestRow]\nArrowsX=-200\nLabelsX=-180\nLabelsOnCommand=\nItemsStartX=0\nItemsEndX=100\nItemsGapX=10\n"
			"ItemsLongRowP1X=-50\nItemsLongRowP2X=50\nItemsLongRowSharedX=0\nItemsOnCommand=\nIconsP1X=-250\nIconsP2X=250\n"
			"IconsOnCommand=\nColorSelected=1,1,1,1\nColorNotSelected=0.5,0.5,0.5,1\nColorDisabled=0.25,0.25,0.25,1\n"
			"CapitalizeAllOptionNames=0\nTweenSeconds=0.1\nThemeItems=0\nThemeTitles=0\nShowBpmInSpeedTitle=1\n";
	}

	static OptionRowDefinition Def( const char *szName, std::vector<CStdString> choices, SelectType st = SELECT_ONE,
		bool bShared = false, LayoutType lt = LAYOUT_SHOW_ALL_IN_ROW )
	{
		// Fields not set below keep the defaults of OptionRowDefinition.
		OptionRowDefinition def;
		def.name = szName;
		def.choices = choices;
		def.selectType = st;
		def.bOneChoiceForAllPlayers = bShared;
		def.layoutType = lt;
		return def;
	}

	// A row loaded, imported for both players and laid out.
	std::unique_ptr<OptionRow> MakeRow( const OptionRowDefinition &def, OptionRowHandler *pHand = nullptr, bool bFirstItemGoesDown = false )
	{
		// The order matters: metrics come before the row's content, and the selections must be
		// imported before AfterImportOptions works from them.
		std::unique_ptr<OptionRow> p( new OptionRow );
		p->LoadMetrics( "TestRow" );
		p->LoadNormal( def, pHand, bFirstItemGoesDown );
		p->ImportOptions( m_vBoth );
		p->AfterImportOptions();
		return p;
	}

	// Writes to def, so call it before handing the same def to MakeRow, which only reads it.
	std::unique_ptr<OptionRowHandler> MakeHandler( const char *szCommand, OptionRowDefinition &def )
	{
		Command cmd;
		cmd.Load( szCommand );
		return std::unique_ptr<OptionRowHandler>( MakeOptionRowHandler( cmd, def ) );
	}

	const std::vector<PlayerNumber> m_vBoth{ PLAYER_1, PLAYER_2 };
};

#endif
