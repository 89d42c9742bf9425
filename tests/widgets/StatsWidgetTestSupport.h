/*
 * Builds what the widgets load from: fonts and images written into the theme folder, metrics, and
 * a game state with one player joined on a four-column style. A test then adds songs and charts
 * with MakeSong and AddSteps and selects them in the game state. The game state holds plain
 * pointers to the style, songs and charts, so the destructor clears them while their targets still
 * exist.
 */
#ifndef STATS_WIDGET_TEST_SUPPORT_H
#define STATS_WIDGET_TEST_SUPPORT_H

// The statistics and result widgets (pane, difficulty list, radar, mountain
// graph, life and combo graphs, course contents, dual scroll bar, snap
// display) over the wheel fixture's theme, with the metrics of
// "widgets/stats.ini", their graphics and fonts, a one-player style and
// songs and charts made in memory.

#include "core/global.h"
#include "WheelTestSupport.h"
#include "charts/RadarValues.h"
#include "charts/Steps.h"
#include "charts/Style.h"
#include "songs/Song.h"
#include "songs/SongServices.h"
#include <memory>
#include <vector>

struct StatsWidgetFixture: WheelFixture
{
	Style m_Style;
	// Held by pointer so that a Song keeps its address while the vector grows; tests and the game
	// state keep raw pointers to it.
	std::vector<std::unique_ptr<Song>> m_vSongs;

	StatsWidgetFixture()
	{
		static const char *const FONTS[] = { "PaneDisplay text", "DifficultyListRow meter", "DifficultyListRow EditDescription",
			"CourseEntryDisplay number", "Common normal", "TextBanner text", "ComboGraphTest ComboGraph p1" };
		for( const char *f: FONTS )
		{
			// The 16x6 in the image's name divides 128 by 96 into cells of 8 by 16, and these six
			// lines assign the characters to the cells row by row.
			Write( ssprintf( "Themes/readouts/Fonts/%s.ini", f ), "[common]\nDefaultWidth=8\n[main]\nLine 0= !\"#$%&'()*+,-./\nLine 1=0123456789:;<=>?\nLine 2=@ABCDEFGHIJKLMNO\nLine 3=PQRSTUVWXYZ[\\]^_\nLine 4=`abcdefghijklmno\nLine 5=pqrstuvwxyz{|}~\n" );
			WriteImage( ssprintf( "Themes/readouts/Fonts/%s 16x6.png", f ), 128, 96 );
		}
		// The radar base is 200 high: a radius of 110.
		WriteImage( "Themes/readouts/Graphics/GrooveRadar base.png", 200, 200 );
		WriteImage( "Themes/readouts/Graphics/GrooveRadar labels 1x5.png", 16, 80 );
		WriteImage( "Themes/readouts/Graphics/GrooveGraph base.png", 200, 60 );
		// The tests count on these sizes: a thumb 20 high leaves 90 of travel either way in a bar
		// of 200, and the 8-wide life graph below spans -4 to 4.
		WriteImage( "Themes/readouts/Graphics/DualScrollBar thumb p1.png", 10, 20 );
		WriteImage( "Themes/readouts/Graphics/DualScrollBar thumb p2.png", 10, 20 );
		WriteImage( "Themes/readouts/Graphics/SnapDisplay icon 9x1.png", 144, 16 );
		WriteImage( "Themes/readouts/Graphics/CourseEntryDisplay bar.png", 200, 20 );
		WriteImage( "Themes/readouts/Graphics/CourseEntryDisplay difficulty 2x1.png", 32, 16 );
		WriteImage( "Themes/readouts/Graphics/ComboGraphTest ComboGraph p1 max.png", 100, 10 );
		WriteImage( "Themes/readouts/Graphics/ComboGraphTest ComboGraph p1 normal.png", 100, 10 );
		WriteImage( "Themes/readouts/Graphics/DifficultyListRow difficulty.png", 8, 8 );
		WriteImage( "Themes/readouts/Graphics/DifficultyListRow bar 7x1.png", 56, 8 );
		for( const char *g: { "DifficultyList cursor p1", "DifficultyList cursor p2", "PaneDisplay under p1", "PaneDisplay over p1",
			"PaneDisplay under p2", "PaneDisplay over p2", "LifeGraph p1", "LifeGraph FFC p1", "LifeGraph FEC p1", "LifeGraph FGC p1",
			"JustBarely", "SongBoundary" } )
			WriteImage( ssprintf( "Themes/readouts/Graphics/%s.png", g ), 8, 8 );
		for( const char *i: { "SongNumSteps", "SongJumps", "SongHolds", "SongRolls", "SongMines", "SongHands", "MachineHighScore",
			"MachineHighName", "ProfileHighScore", "CourseMachineHighScore", "CourseMachineHighName", "CourseProfileHighScore",
			"CourseNumSteps", "CourseJumps", "CourseHolds", "CourseMines", "CourseHands", "CourseRolls" } )
			WriteImage( ssprintf( "Themes/readouts/Graphics/PaneDisplay %s label.png", i ), 8, 8 );

		std::ifstream f( TREVALION_TEST_DATA "/widgets/stats.ini" );
		std::stringstream ss;
		ss << f.rdbuf();
		SetMetrics( Meter( "DifficultyListRow", false, true ) + "\n" + ss.str() );

		m_Style.m_StepsType = STEPS_TYPE_DANCE_SINGLE;
		m_Style.m_StyleType = STYLE_TYPE_ONE_PLAYER_ONE_SIDE;
		m_Style.m_iColsPerPlayer = 4;
		GAMESTATE->m_pCurStyle.Set( &m_Style );
		GAMESTATE->m_bSideIsJoined[PLAYER_1] = true;
		GAMESTATE->m_MasterPlayerNumber = PLAYER_1;
		// The song manager's colours come from the theme, as in the engine.
		SongServices::SetMetricColorFn( []( const CStdString &sGroup, const CStdString &sName, RageColor &out ) {
			if( !THEME->HasMetric( sGroup, sName ) )
				return false;
			out = THEME->GetMetricC( sGroup, sName );
			return true;
		} );
	}
	~StatsWidgetFixture() override
	{
		// The hook is not tied to this object, so it has to be withdrawn here or it would stay in
		// use after the fixture has gone.
		SongServices::SetMetricColorFn( nullptr );
		for( int p = 0; p < NUM_PLAYERS; ++p )
		{
			GAMESTATE->m_pCurSteps[p].Set( nullptr );
			GAMESTATE->m_pCurTrail[p].Set( nullptr );
		}
		GAMESTATE->m_pCurSong.Set( nullptr );
		GAMESTATE->m_pCurCourse.Set( nullptr );
		GAMESTATE->m_pCurStyle.Set( nullptr );
	}

	void TwoPlayers()
	{
		// The style and the joined flag are changed together, so that both describe two players.
		// The column count stays at 4 per player.
		m_Style.m_StyleType = STYLE_TYPE_TWO_PLAYERS_TWO_SIDES;
		GAMESTATE->m_bSideIsJoined[PLAYER_2] = true;
	}

	// A song of fSeconds at 120 BPM, owned by the fixture.
	Song *MakeSong( float fSeconds = 60 )
	{
		m_vSongs.emplace_back( new Song );
		Song *p = m_vSongs.back().get();
		p->m_Timing.SetBPMAtBeat( 0, 120 );
		p->m_fFirstBeat = 0;
		// At 120 BPM a second is two beats, so 60 s ends at beat 120. With 0 s the first and last
		// beat coincide, which gives a song without length.
		p->m_fLastBeat = fSeconds * 2;
		return p;
	}
	// A chart of the song (the song owns it) with the first radar values.
	static Steps *AddSteps( Song *pSong, Difficulty dc, std::initializer_list<float> radar = {}, int iMeter = 1 )
	{
		Steps *p = new Steps;
		p->m_StepsType = STEPS_TYPE_DANCE_SINGLE;
		p->SetDifficulty( dc );
		p->SetMeter( iMeter );
		// The values fill the categories in order, Stream first; those not listed keep what
		// RadarValues starts with. The list must not be longer than the number of categories.
		RadarValues rv;
		int i = 0;
		for( float f: radar )
			rv[RadarCategory( i++ )] = f;
		p->SetRadarValues( rv );
		pSong->AddSteps( p );
		return p;
	}
};

#endif
