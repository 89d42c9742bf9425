#ifndef GAME_COMMAND_H
#define GAME_COMMAND_H

// A theme's menu choice written as command text ("style,versus;mod,2x"):
// game, style, play mode, difficulty, song, course, modifiers or screen, and
// the operator actions of the service menus. Loaded once, asked whether it
// may be taken and whether it describes the current state, then applied.

#include "core/global.h"
#include "charts/GameConstantsAndTypes.h"
#include "core/PlayerNumber.h"
#include "themes/Command.h"
#include "themes/LuaExpression.h"
#include <map>
#include <vector>

class Course;
class Game;
class Song;
class Steps;
class Style;
class Trail;

class GameCommand
{
public:
	GameCommand();
	void Init();

	// The whole text; the choice's index is -1.
	void Load( const CStdString &sCommand );
	void Load( int iIndex, const Commands &cmds );
	void LoadOne( const Command &cmd );

	// False, with the reason, when the choice cannot be taken now.
	bool IsPlayable( CStdString *psWhy = nullptr ) const;
	bool DescribesCurrentMode( PlayerNumber pn ) const;
	bool DescribesCurrentModeForAllPlayers() const;
	bool IsZero() const;
	CStdString GetAndClearScreen();

	void Apply( int iSlot ) const;
	void Apply( const std::vector<int> &viSlots ) const;
	void ApplyToAllPlayers() const;

	Commands m_Commands;
	CStdString m_sName;
	bool m_bInvalid;
	CStdString m_sInvalidReason;
	int m_iIndex;
	const Game *m_pGame;
	const Style *m_pStyle;
	PlayMode m_pm;
	Difficulty m_dc;
	CourseDifficulty m_CourseDifficulty;
	CStdString m_sAnnouncer, m_sModifiers, m_sScreen;
	LuaExpression m_LuaFunction;
	Song *m_pSong;
	Steps *m_pSteps;
	Course *m_pCourse;
	Trail *m_pTrail;
	std::map<CStdString, CStdString> m_SetEnv;
	CStdString m_sTheme, m_sSongGroup;
	SortOrder m_SortOrder;
	int m_iUnlockCode;
	CStdString m_sSound;
	std::vector<CStdString> m_vsScreensToPrepare;
	bool m_bDeletePreparedScreens;
	int m_iWeightPounds, m_iGoalCalories;
	GoalType m_GoalType;

	bool m_bClearBookkeepingData = false, m_bClearMachineStats = false, m_bClearMachineEdits = false,
		m_bClearMachineLogs = false, m_bFillMachineStats = false, m_bTransferLogsFromMachine = false,
		m_bTransferStatsFromMachine = false, m_bTransferStatsToMachine = false, m_bCopyEditsFromMachine = false,
		m_bCopyEditsToMachine = false, m_bInsertCredit = false, m_bClearCredits = false,
		m_bResetToFactoryDefaults = false, m_bStopMusic = false, m_bApplyDefaultOptions = false,
		m_bReloadTheme = false;

private:
	void ApplySelf( const std::vector<int> &viSlots ) const;
	void ApplyOperatorActions() const;
	void SetInvalid( const CStdString &sReason );
};

#endif
