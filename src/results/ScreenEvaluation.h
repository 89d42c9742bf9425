#ifndef SCREEN_EVALUATION_H
#define SCREEN_EVALUATION_H

// The results shown after a song ("Type" stage), a course ("course") or at
// the end of a game ("summary"): banners, grades, graphs, judgment and radar
// lines and scores, each area behind its own Show metric. The screen commits
// the new records into the profiles (under the players' fill-in names for
// the name entry), gives the awards, lets each player save one screenshot
// into the profile, plays its sounds and announcer lines, moves the grade
// bonus into the score and picks the next screen.

#include "core/global.h"
#include "engine/ScreenWithMenuElements.h"
#include "actors/BitmapText.h"
#include "charts/Grade.h"
#include "core/RageTimer.h"
#include "gamestate/Awards.h"
#include "gamestate/HighScore.h"
#include "gamestate/StageStats.h"
#include "sound/RageSound.h"
#include <memory>
#include <vector>

class GradeDisplay;
class HighScoreList;

class ScreenEvaluation: public ScreenWithMenuElements
{
public:
	enum Type { stage, summary, course };
	enum { NUM_JUDGE_LINES = 9, NUM_STATS_LINES = 5, NUM_SHOWN_RADAR_CATEGORIES = 5, MAX_SMALL_BANNERS = 5 };

	explicit ScreenEvaluation( const CStdString &sName );
	~ScreenEvaluation() override;
	void Init() override;
	void Update( float fDeltaTime ) override;
	void Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI ) override;
	void HandleScreenMessage( ScreenMessage sm ) override;
	void MenuLeft( PlayerNumber pn ) override {}
	void MenuRight( PlayerNumber pn ) override {}
	void MenuStart( PlayerNumber pn ) override;
	void MenuBack( PlayerNumber pn ) override { MenuStart( pn ); }
	virtual void TweenOffAreas();

	// The results of the commit, for the name entry's graphics and tests.
	Type GetType() const { return m_Type; }
	int GetPersonalRecordIndex( PlayerNumber pn ) const { return m_iPersonalRecord[pn]; }
	int GetMachineRecordIndex( PlayerNumber pn ) const { return m_iMachineRecord[pn]; }
	RankingCategory GetRankingCategory( PlayerNumber pn ) const { return m_RankingCategory[pn]; }
	PerDifficultyAward GetPerDifficultyAward( PlayerNumber pn ) const { return m_PerDifficultyAward[pn]; }
	PeakComboAward GetPeakComboAward( PlayerNumber pn ) const { return m_PeakComboAward[pn]; }
	const HighScore &GetHighScore( PlayerNumber pn ) const { return m_HighScore[pn]; }
	const StageStats &GetShownStats() const { return m_ShownStats; }
	bool ScreenshotTaken( PlayerNumber pn ) const { return m_bSavedScreenshot[pn]; }

	// Saving the picture lives with the engine's main loop, above this
	// screen: (folder, compressed, signature, index or -1 for the next free
	// number) gives the file name, "" on failure.
	typedef CStdString (*SaveScreenshotFn)( const CStdString &sDir, bool bCompressed, bool bMakeSignature, int iIndex );
	static void SetSaveScreenshotFn( SaveScreenshotFn pfn );

	// Right-aligned in iWidth characters.
	static CStdString FormatScore( int64_t iScore, int iWidth );

protected:
	void EndScreen();
	// An area actor by name (the first of that name); null when not shown.
	Actor *GetOwned( const CStdString &sName ) const;
	GradeDisplay *GetGradeDisplay( PlayerNumber pn ) const { return m_pGradeDisplay[pn]; }

private:
	// ScreenEvaluation.cpp: the areas.
	void FillTestData();
	void LoadAreas();
	void LoadBannerArea();
	void LoadPlayerAreas();
	void LoadLines();
	void LoadScoreAreas();
	void LoadRecordGraphics();
	// Loads a theme graphic of this screen, places it and plays its On
	// command; owned by the screen.
	Actor *AddGraphic( const CStdString &sElement, const CStdString &sName, bool bStopAnimating = false );
	BitmapText *AddText( const CStdString &sFont, const CStdString &sName, const CStdString &sText, PlayerNumber pnColor );
	void AddOwned( Actor *p, const CStdString &sName );

	// ScreenEvaluationRecords.cpp: the commit, the awards, the screenshot.
	void CommitScores();
	HighScore MakeHighScore( PlayerNumber pn ) const;
	const HighScoreList *MachineList( PlayerNumber pn ) const;
	void HandOutAwards();
	bool TakeScreenshot( PlayerNumber pn );

	// ScreenEvaluationSounds.cpp: the bonus, sounds and the next screen.
	void ApplyGradeBonus();
	void AddBonus();
	void LoadSounds();
	void PlayAnnouncer();

	Type m_Type = stage;
	StageStats m_ShownStats;
	Grade m_Grade[NUM_PLAYERS];
	bool m_bFailed = false;
	bool m_bTryExtraStage = false;
	bool m_bSavedScreenshot[NUM_PLAYERS] = {};
	bool m_bPassFailTriggered = false;

	int m_iPersonalRecord[NUM_PLAYERS];
	int m_iMachineRecord[NUM_PLAYERS];
	RankingCategory m_RankingCategory[NUM_PLAYERS];
	PerDifficultyAward m_PerDifficultyAward[NUM_PLAYERS];
	PeakComboAward m_PeakComboAward[NUM_PLAYERS];
	HighScore m_HighScore[NUM_PLAYERS];

	struct SoundSequence
	{
		float fStartTime;
		std::unique_ptr<RageSound> pSound;
	};
	std::vector<SoundSequence> m_SoundSequences;
	RageSound m_sndPassFail;
	RageSound m_sndStart;
	RageTimer m_timerSoundSequences;

	// Every area actor in load order, with its name, for the Off commands.
	std::vector<std::unique_ptr<Actor>> m_vOwned;
	struct Area
	{
		CStdString sShow; // the Show metric, "" for always
		std::vector<Actor *> vpActors;
	};
	std::vector<Area> m_vAreas;
	GradeDisplay *m_pGradeDisplay[NUM_PLAYERS] = {};
	BitmapText *m_pScoreNumber[NUM_PLAYERS] = {};
};

#endif
