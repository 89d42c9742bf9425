#ifndef PANE_DISPLAY_H
#define PANE_DISPLAY_H

// A player's statistics pane on the music selection: note counts, the
// machine's best score and its holder and the player's own best score for
// the chart (the song pane) or the course (the course pane). Items of the
// pane left play "LoseFocus", those of the pane entered "GainFocus". Each
// item can restyle itself by value through theme levels: the first level
// whose threshold lies above the value runs its commands on the text.

#include "core/global.h"
#include "actors/ActorFrame.h"
#include "actors/BitmapText.h"
#include "charts/GameConstantsAndTypes.h"
#include "core/PlayerNumber.h"
#include "themes/ThemeMetric.h"
#include <memory>
#include <vector>

enum PaneContents
{
	SONG_NUM_STEPS, SONG_JUMPS, SONG_HOLDS, SONG_ROLLS, SONG_MINES, SONG_HANDS,
	SONG_DIFFICULTY_RADAR_STREAM, SONG_DIFFICULTY_RADAR_CHAOS, SONG_DIFFICULTY_RADAR_FREEZE,
	SONG_DIFFICULTY_RADAR_AIR, SONG_DIFFICULTY_RADAR_VOLTAGE,
	SONG_MACHINE_HIGH_SCORE, SONG_MACHINE_NUM_PLAYS, SONG_MACHINE_RANK, SONG_MACHINE_HIGH_NAME,
	SONG_PROFILE_HIGH_SCORE, SONG_PROFILE_NUM_PLAYS, SONG_PROFILE_RANK,
	COURSE_MACHINE_HIGH_SCORE, COURSE_MACHINE_NUM_PLAYS, COURSE_MACHINE_RANK, COURSE_MACHINE_HIGH_NAME,
	COURSE_PROFILE_HIGH_SCORE, COURSE_PROFILE_NUM_PLAYS, COURSE_PROFILE_RANK,
	COURSE_NUM_STEPS, COURSE_JUMPS, COURSE_HOLDS, COURSE_MINES, COURSE_HANDS, COURSE_ROLLS,
	NUM_PANE_CONTENTS
};

enum PaneModes { PANE_SONG, PANE_COURSE, NUM_PANE_MODES, PANE_NONE, PANE_INVALID = PANE_NONE };

CStdString PaneContentsToString( PaneContents pc );
// The pane an item belongs to; PANE_NONE for the items never shown.
PaneModes GetPaneOfContents( PaneContents pc );

class PaneDisplay: public ActorFrame
{
public:
	PaneDisplay();
	~PaneDisplay() override;

	// The actor must already bear its name ("PaneDisplayP1").
	void Load( const CStdString &sMetricsGroup, PlayerNumber pn );
	void SetFromGameState( SortOrder so );
	void SetFocus( PaneModes mode );
	void SetContent( PaneContents c );

	PaneModes GetCurMode() const { return (PaneModes) m_CurMode; }
	const BitmapText &GetText( PaneContents c ) const { return m_textContents[c]; }
	Actor *GetLabel( PaneContents c ) const { return m_Labels[c].get(); }
	// The level chosen at the last SetContent (-1: none).
	int GetChosenLevel( PaneContents c ) const { return m_iChosenLevel[c]; }
	static PaneModes GetMode( SortOrder so, PaneModes cur );

private:
	struct Level
	{
		apActorCommands m_Command;
		float m_fIfLessThan = 0;
	};

	SortOrder m_SortOrder;
	std::unique_ptr<Actor> m_sprPaneUnder, m_sprPaneOver;
	BitmapText m_textContents[NUM_PANE_CONTENTS];
	std::unique_ptr<Actor> m_Labels[NUM_PANE_CONTENTS];
	ActorFrame m_ContentsFrame;
	int m_CurMode = 3;
	PlayerNumber m_PlayerNumber = PLAYER_INVALID;
	std::vector<Level> m_Levels[NUM_PANE_CONTENTS];
	int m_iChosenLevel[NUM_PANE_CONTENTS];
	ThemeMetric<CStdString> EMPTY_MACHINE_HIGH_SCORE_NAME;
};

#endif
