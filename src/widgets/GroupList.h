#ifndef GROUP_LIST_H
#define GROUP_LIST_H

// The vertical list of song-group names of the group selection: a bar and
// a label per group, at most seven rows on screen, scrolling so that the
// selection stays visible, with theme commands for focus, scrolling and
// rows that enter or leave the screen.

#include "core/global.h"
#include "actors/ActorFrame.h"
#include "actors/BitmapText.h"
#include "actors/Sprite.h"
#include <memory>
#include <vector>

class GroupList: public ActorFrame
{
public:
	static const int MAX_GROUPS_ONSCREEN = 7;

	GroupList();
	~GroupList() override;

	void Load( const std::vector<CStdString> &asGroupNames );
	// Nothing happens while the list has no groups.
	void SetSelection( int iSelection );
	void Up();
	void Down();
	void TweenOnScreen();
	void TweenOffScreen();

	int GetSelection() const { return m_iSelection; }
	int GetTop() const { return m_iTop; }
	int GetNumGroups() const { return (int) m_asLabels.size(); }
	bool IsHidden( int i ) const { return m_bHidden[i]; }
	const Sprite &GetBar( int i ) const { return *m_sprButtons[i]; }
	const BitmapText &GetLabel( int i ) const { return *m_textLabels[i]; }
	const ActorFrame &GetScrollFrame() const { return m_Frame; }

private:
	void BeforeChange();
	void AfterChange();
	void ResetTextSize( int i );
	bool OffScreen( int i ) const { return i - m_iTop < 0 || i - m_iTop > MAX_GROUPS_ONSCREEN - 1; }

	ActorFrame m_Frame;
	std::vector<std::unique_ptr<Sprite>> m_sprButtons;
	std::vector<std::unique_ptr<BitmapText>> m_textLabels;
	std::vector<std::unique_ptr<ActorFrame>> m_ButtonFrames;
	std::vector<CStdString> m_asLabels;
	std::vector<bool> m_bHidden;
	int m_iSelection = 0;
	int m_iTop = 0;
};

#endif
