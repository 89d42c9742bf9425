#ifndef SCREEN_PROFILE_OPTIONS_H
#define SCREEN_PROFILE_OPTIONS_H

// The operator's local profiles: each player's default profile, and
// creating, renaming and deleting profiles. Five fixed rows, one cursor; the
// screen reloads itself after every change so the lists show it.

#include "core/global.h"
#include "menus/ScreenOptions.h"

class ScreenProfileOptions: public ScreenOptions
{
public:
	explicit ScreenProfileOptions( const CStdString &sName );
	void Init() override;
	void HandleScreenMessage( ScreenMessage sm ) override;
	void MenuStart( PlayerNumber pn, InputEventType type ) override;
	using ScreenOptions::MenuStart;

	enum { PO_PLAYER1, PO_PLAYER2, PO_CREATE_NEW, PO_DELETE, PO_RENAME, NUM_PROFILE_OPTIONS_LINES };
	// Refuses blank names (with a reason) for the text entries.
	static bool ValidateName( const CStdString &sAnswer, CStdString &sErrorOut );

protected:
	void ImportOptions( int iRow, const std::vector<PlayerNumber> &vpns ) override;
	void ExportOptions( int iRow, const std::vector<PlayerNumber> &vpns ) override;
	void GoToNextScreen() override;
	void GoToPrevScreen() override;

private:
	// The ID and name the row's choice stands for; empty for "-NONE-".
	CStdString GetSelectedProfileID( int iRow ) const;
	CStdString GetSelectedProfileName( int iRow ) const;
};

#endif
