#ifndef OPTION_ROW_H
#define OPTION_ROW_H

// One row of an options screen: a bullet and a title on the left, the
// choice texts, one underline per player under the selected choices and
// one option icon per player. The row keeps its own copy of the definition
// and each player's selection flags; it borrows the handler that imports
// and exports them. The screen creates the rows, moves the focus and calls
// them to import, export, recolour and reposition.
//
// Build order: LoadMetrics, then LoadNormal (or LoadExit), ImportOptions for
// the human players, AfterImportOptions. DetachHandler before Clear.

#include "core/global.h"
#include "actors/ActorFrame.h"
#include "actors/BitmapText.h"
#include "actors/Sprite.h"
#include "core/RageTypes.h"
#include "themes/ThemeMetric.h"
#include "widgets/OptionIcon.h"
#include "widgets/OptionRowDefinition.h"
#include "widgets/OptionsCursor.h"
#include <vector>

class OptionRowHandler;

class OptionRow: public ActorFrame
{
public:
	enum RowType { ROW_NORMAL, ROW_EXIT };

	OptionRow();
	~OptionRow() override;
	// Any subscribed message reloads the row.
	void HandleMessage( const CStdString &sMessage ) override;

	// sType: the metric group and the class name of the row's fonts and
	// graphics (the screen's name).
	void LoadMetrics( const CStdString &sType );
	// The handler is borrowed. With bFirstItemGoesDown the row gets a first
	// choice "NextRow" that the handler never sees.
	void LoadNormal( const OptionRowDefinition &def, OptionRowHandler *pHand, bool bFirstItemGoesDown );
	void LoadExit();
	void ImportOptions( const std::vector<PlayerNumber> &vpns );
	// The handler's effect mask; 0 without a handler.
	int ExportOptions( const std::vector<PlayerNumber> &vpns, const bool bRowHasFocus[NUM_PLAYERS] );
	// Builds the shown items once the flags are known.
	void AfterImportOptions();
	// Its choices are read again from the handler; the flags are kept.
	void Reload();
	void DetachHandler();
	void Clear();

	void SetRowHasFocus( const bool bRowHasFocus[NUM_PLAYERS] );
	void UpdateEnabledDisabled();
	void UpdateText();
	void PositionUnderlines( PlayerNumber pn );
	void PositionIcons();
	void SetOptionIcon( PlayerNumber pn, const CStdString &sText );
	void SetExitText( const CStdString &sText );

	BitmapText &GetTextItemForRow( PlayerNumber pn, int iChoiceOnRow );
	// The item's width and x and the row's y, rounded.
	void GetWidthXY( PlayerNumber pn, int iChoiceOnRow, int &iWidthOut, int &iXOut, int &iYOut );

	void SelectOnly( PlayerNumber pn, int iChoice );
	void SelectOnlyShared( int iChoice );
	// -1 when no flag is set and bAllowFail; an assertion otherwise.
	int GetFirstSelection( PlayerNumber pn, bool bAllowFail ) const;
	int GetSharedFirstSelection( bool bAllowFail ) const { return GetFirstSelection( PLAYER_1, bAllowFail ); }
	bool GetSelected( PlayerNumber pn, int iChoice ) const;
	void SetSelected( PlayerNumber pn, int iChoice, bool b );
	const std::vector<bool> &GetSelectedFlags( PlayerNumber pn ) const { return m_vbSelected[pn]; }

	int GetChoiceInRowWithFocus( PlayerNumber pn ) const { return m_iChoiceInRowWithFocus[pn]; }
	void SetChoiceInRowWithFocus( PlayerNumber pn, int iChoice );
	bool GetRowHasFocus( PlayerNumber pn ) const { return m_bRowHasFocus[pn]; }
	void SetRowY( float fY ) { m_fY = fY; }
	float GetRowY() const { return m_fY; }
	void SetRowHidden( bool b ) { m_bHidden = b; }
	bool GetRowHidden() const { return m_bHidden; }

	const OptionRowDefinition &GetRowDef() const { return m_RowDef; }
	OptionRowDefinition &GetRowDef() { return m_RowDef; }
	RowType GetRowType() const { return m_RowType; }
	OptionRowHandler *GetHandler() const { return m_pHand; }
	bool GetFirstItemGoesDown() const { return m_bFirstItemGoesDown; }
	CStdString GetRowTitle() const;
	// The text a choice shows: translated through "OptionNames" where the
	// theme asks, upper case with "CapitalizeAllOptionNames".
	void GetThemedItemText( CStdString &sText ) const;

	int GetNumTextItems() const { return (int) m_textItems.size(); }
	const BitmapText &GetTextItem( int i ) const { return *m_textItems[i]; }
	int GetNumUnderlines( PlayerNumber pn ) const { return (int) m_Underline[pn].size(); }
	const OptionsCursor &GetUnderline( PlayerNumber pn, int i ) const { return *m_Underline[pn][i]; }
	const OptionIcon &GetOptionIcon( PlayerNumber pn ) const { return m_OptionIcons[pn]; }
	const ActorFrame &GetFrame() const { return m_Frame; }
	const Sprite &GetBullet() const { return m_sprBullet; }
	const BitmapText &GetTitleText() const { return m_textTitle; }

	// The first item: the one text of a ShowOneInRow row shared by all.
	const BitmapText &GetChoiceText() const { return *m_textItems[0]; }

private:
	// Steps 4 to 8 of building the items: the fit test, the item texts and
	// the underlines, for the current definition.
	void LayOutItems();
	void DeleteItems();
	void SubscribeReloadMessages( bool bSubscribe );
	// The item of pn in a ShowOneInRow row.
	int OneInRowItem( PlayerNumber pn ) const;
	BitmapText *MakeItem( const CStdString &sChoice );
	bool IsHuman( PlayerNumber pn ) const;

	CStdString m_sType;
	OptionRowDefinition m_RowDef;
	RowType m_RowType = ROW_NORMAL;
	OptionRowHandler *m_pHand = nullptr;
	ActorFrame m_Frame;
	std::vector<BitmapText *> m_textItems;
	std::vector<OptionsCursor *> m_Underline[NUM_PLAYERS];
	Sprite m_sprBullet;
	BitmapText m_textTitle;
	OptionIcon m_OptionIcons[NUM_PLAYERS];
	bool m_bFirstItemGoesDown = false;
	bool m_bRowHasFocus[NUM_PLAYERS] = {};
	int m_iChoiceInRowWithFocus[NUM_PLAYERS] = {};
	std::vector<bool> m_vbSelected[NUM_PLAYERS];
	float m_fY = 0;
	bool m_bHidden = false;
	std::vector<CStdString> m_vsSubscribed;

	ThemeMetric<float> ARROWS_X, LABELS_X, ITEMS_START_X, ITEMS_END_X, ITEMS_GAP_X, ITEMS_LONG_ROW_SHARED_X, TWEEN_SECONDS;
	ThemeMetric<float> ITEMS_LONG_ROW_X[NUM_PLAYERS], ICONS_X[NUM_PLAYERS];
	ThemeMetric<apActorCommands> LABELS_ON_COMMAND, ITEMS_ON_COMMAND, ICONS_ON_COMMAND;
	ThemeMetric<RageColor> COLOR_SELECTED, COLOR_NOT_SELECTED, COLOR_DISABLED;
	ThemeMetric<bool> CAPITALIZE_ALL_OPTION_NAMES, THEME_ITEMS, THEME_TITLES, SHOW_BPM_IN_SPEED_TITLE;
};

#endif
