#ifndef NOTE_SKIN_MANAGER_H
#define NOTE_SKIN_MANAGER_H

// Note skins (global NOTESKIN): the arrows, receptors and explosions of the
// playfield. "NoteSkins/<game>/<skin>/" holds a skin's element files (named
// "<button> <element>...") and its "metrics.ini"; a skin may name a
// fallback skin, and every skin falls back to its game's "default" skin and
// to "NoteSkins/common/default/" (whose files are named "Fallback <element>").
// Callers set the current skin around a series of questions.

#include "core/global.h"
#include "config/IniFile.h"
#include "themes/ActorCommands.h"
#include <map>
#include <vector>

class Game;

class NoteSkinManager
{
public:
	NoteSkinManager();
	~NoteSkinManager();
	NoteSkinManager( const NoteSkinManager & ) = delete;
	NoteSkinManager &operator=( const NoteSkinManager & ) = delete;

	// Replaces every loaded skin by those of the game.
	void LoadSkinsForGame( const Game *pGame );
	const Game *GetLoadedGame() const { return m_pCurGame; }

	// Lower-case names; "default" first, or left out when bHideDefault and
	// the preference "HideDefaultNoteSkin" are both on.
	void GetNoteSkinNames( const Game *pGame, std::vector<CStdString> &asOut, bool bHideDefault ) const;
	// The same for the current game (empty while none is current), hiding
	// "default" as the preference says.
	void GetNoteSkinNames( std::vector<CStdString> &asOut ) const;
	bool SkinExists( const CStdString &sName ) const;

	const CStdString &GetCurrentNoteSkin() const { return m_sCurrentNoteSkin; }
	// Setting a skin while another is current is a caller's fault.
	void SetCurrentNoteSkin( const CStdString &sName );

	// [button] name, else [NoteDisplay] name, of the current skin's merged
	// metrics; fatal when neither exists.
	CStdString GetMetric( const CStdString &sButton, const CStdString &sName );
	int GetMetricI( const CStdString &sButton, const CStdString &sName );
	float GetMetricF( const CStdString &sButton, const CStdString &sName );
	bool GetMetricB( const CStdString &sButton, const CStdString &sName );
	apActorCommands GetMetricA( const CStdString &sButton, const CStdString &sName );

	// The file of an element for a button, along the current skin's search
	// order and through ".redir" files; cached until the next load.
	CStdString GetPath( const CStdString &sButton, const CStdString &sElement );
	// The one file whose path begins with sFolder + sPrefix, "" when none;
	// with several, a warning and the first.
	CStdString FindFileInFolder( const CStdString &sFolder, const CStdString &sPrefix );

	CStdString GetSkinFolder( const CStdString &sSkin ) const;

private:
	struct NoteSkinInfo
	{
		CStdString sName;
		IniFile metrics;
		// Most specific first.
		std::vector<CStdString> asSearchOrder;
	};
	bool LoadSkin( const CStdString &sName, NoteSkinInfo &info );
	bool LoadSkinChain( const CStdString &sName, NoteSkinInfo &info );
	// The current skin's entry; with none current, "default" after one
	// warning.
	const NoteSkinInfo &CurrentSkin();
	CStdString GetGameDefaultFolder() const;
	// The user went on without the element: the theme's "_missing" graphic.
	// A skin is a folder anyone may add, and dialogs that are off answer
	// ignore, so a missing file stands in rather than ending the game.
	CStdString IgnoreMissing( const CStdString &sMessage );

	CStdString m_sCurrentNoteSkin;
	std::map<CStdString, NoteSkinInfo> m_mapNameToData;
	const Game *m_pCurGame = nullptr;
	std::map<CStdString, CStdString> m_PathCache;
	bool m_bWarnedNoCurrentSkin = false;
};

extern NoteSkinManager *NOTESKIN;

#endif
