#ifndef NAME_ENTRY_KEYBOARD_H
#define NAME_ENTRY_KEYBOARD_H

// The horizontal letter wheels of the name-entry screens, one per human
// player: the letter keys of "KeyboardLetters", then backspace and OK; the
// name typed so far; the cursor, entry frame and selection text; and the
// sounds "key", "change" and "invalid". Layout, placing and Off commands use
// the screen's metrics group; the keys' Init commands a fixed group.

#include "core/global.h"
#include "actors/ActorFrame.h"
#include "actors/BitmapText.h"
#include "actors/Sprite.h"
#include "core/PlayerNumber.h"
#include "sound/RageSound.h"
#include <memory>
#include <vector>

class NameEntryKeyboard
{
public:
	enum { CODE_OK = -1, CODE_BACKSPACE = -2 };

	// sCommandGroup holds "AlphabetInitCommand" and "OKInitCommand".
	NameEntryKeyboard( const CStdString &sScreen, const CStdString &sCommandGroup );
	~NameEntryKeyboard();

	// Builds the player's keyboard into pScreen, starting from the
	// profile's last-used name (the OK key selected when there is one).
	void Load( PlayerNumber pn, ActorFrame *pScreen );
	void LoadSounds();

	bool IsEntering( PlayerNumber pn ) const { return pn >= 0 && pn < NUM_PLAYERS && m_Player[pn].bEntering; }
	void SetEntering( PlayerNumber pn, bool b ) { m_Player[pn].bEntering = b; }
	bool AnyEntering() const { return m_Player[PLAYER_1].bEntering || m_Player[PLAYER_2].bEntering; }

	void Move( PlayerNumber pn, int iDir );
	void Backspace( PlayerNumber pn );
	// Start on the selected key; true when it was OK (the player finishes).
	bool Choose( PlayerNumber pn );
	// Stops entering; the profile keeps the name untrimmed; the keys run
	// Off. Gives the name (UTF-8), or "" with false when not entering.
	bool Finish( PlayerNumber pn, CStdString &sNameOut );
	// The entry frame and selection text run Off.
	void TweenOff( PlayerNumber pn );

	// What tests look at.
	CStdStringW GetSelection( PlayerNumber pn ) const { return m_Player[pn].sSelection; }
	int GetSelectedCode( PlayerNumber pn ) const;
	int GetNumKeys( PlayerNumber pn ) const { return (int) m_Player[pn].vpKeys.size(); }
	const BitmapText &GetKey( PlayerNumber pn, int i ) const { return *m_Player[pn].vpKeys[i]; }
	int GetKeyCode( PlayerNumber pn, int i ) const { return m_Player[pn].viCodes[i]; }
	const std::vector<CStdString> &GetSoundsPlayed() const { return m_asSoundsPlayed; }
	float GetGapX() const { return m_fGapX; }

private:
	struct Player
	{
		bool bEntering = false;
		CStdStringW sSelection;
		int iSelectedKey = 0;
		std::vector<std::unique_ptr<BitmapText>> vpKeys;
		std::vector<int> viCodes;
		ActorFrame frameKeyboard;
		Sprite sprCursor, sprEntryFrame;
		BitmapText textSelection;
		bool bLoaded = false;
	};

	void AddKey( PlayerNumber pn, const CStdString &sText, int iCode, const apActorCommands &cmdInit );
	void PositionKeys( PlayerNumber pn );
	void SelectCode( PlayerNumber pn, int iCode );
	void RefreshSelection( PlayerNumber pn );
	void Play( const char *szSound );

	CStdString m_sScreen, m_sCommandGroup;
	float m_fGapX;
	int m_iNumDisplayed, m_iMaxLength;
	CStdStringW m_sLetters;
	apActorCommands m_cmdKeyMove;
	Player m_Player[NUM_PLAYERS];
	RageSound m_sndKey, m_sndChange, m_sndInvalid;
	std::vector<CStdString> m_asSoundsPlayed;
};

#endif
