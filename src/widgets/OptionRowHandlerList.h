/*
 * Ties each menu choice to a GameCommand and answers questions about a choice by using its index
 * straight into that list. The index is the only link between the row definition's texts and these
 * commands, so the two lists must keep the same order and length.
 */
#ifndef OPTION_ROW_HANDLER_LIST_H
#define OPTION_ROW_HANDLER_LIST_H

// A row of menu choices: a built-in list (note skins, steps, styles, groups,
// difficulties, songs) or one the theme defines under [ScreenOptionsMaster].

#include "widgets/OptionRowHandler.h"
#include "gamestate/GameCommand.h"

class OptionRowHandlerList: public OptionRowHandler
{
public:
	// A virtual call made in a constructor runs this class's own Init, so an override in a derived
	// class is not reached from here.
	OptionRowHandlerList() { Init(); }
	void Init() override;
	void Load( OptionRowDefinition &defOut, CStdString sParam ) override;
	void ImportOption( const OptionRowDefinition &def, const std::vector<PlayerNumber> &vpns,
		std::vector<bool> vbSelectedOut[NUM_PLAYERS] ) const override;
	int ExportOption( const OptionRowDefinition &def, const std::vector<PlayerNumber> &vpns,
		const std::vector<bool> vbSelected[NUM_PLAYERS] ) const override;
	CStdString GetIconText( const OptionRowDefinition &def, int iFirstSelection ) const override;
	// The index is not checked, so iChoice must be below the size of m_aListEntries.
	CStdString GetScreen( int iChoice ) const override { return m_aListEntries[iChoice].m_sScreen; }
	// Copies the whole entry over out, so whatever out held before is lost.
	void GetGameCommand( int iChoice, GameCommand &out ) const override { out = m_aListEntries[iChoice]; }
	// An empty screen name means the choice opens nothing; OptionsList makes the same test on
	// GetScreen.
	bool HasScreen( int iChoice ) const override { return !m_aListEntries[iChoice].m_sScreen.empty(); }

	// The "Speed" list's display name of a profile speed ("1.5x" gives "x1.5").
	static CStdString SpeedModDisplayName( const CStdString &sMod );

	std::vector<GameCommand> m_aListEntries;
	GameCommand m_Default;
	bool m_bUseModNameForIcon;
	std::vector<CStdString> m_vsBroadcastOnExport;

private:
	void StartBuiltIn( OptionRowDefinition &defOut, const CStdString &sParam );
	void FillNoteSkins( OptionRowDefinition &defOut );
	void FillSteps( OptionRowDefinition &defOut, bool bLocked );
	void FillStyles( OptionRowDefinition &defOut );
	void FillGroups( OptionRowDefinition &defOut );
	void FillDifficulties( OptionRowDefinition &defOut );
	void FillSongsInCurrentSongGroup( OptionRowDefinition &defOut );
	void LoadThemeList( OptionRowDefinition &defOut, const CStdString &sName );
	void AddProfileSpeeds( OptionRowDefinition &defOut );
	void AddEntry( OptionRowDefinition &defOut, const CStdString &sChoice, const GameCommand &gc );
};

#endif
