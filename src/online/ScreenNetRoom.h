#ifndef SCREEN_NET_ROOM_H
#define SCREEN_NET_ROOM_H

// The room list of an online service: the rooms the service announces on a
// wheel behind a "Create Room" entry, the title of the room this machine is
// in, and the chat. Entering and creating rooms are requests; the service
// answers with a new title or list.

#include "core/global.h"
#include "online/ScreenNetSelectBase.h"
#include "online/NetProtocol.h"
#include "sound/RageSound.h"
#include "widgets/RoomWheel.h"
#include <vector>

class ScreenNetRoom: public ScreenNetSelectBase
{
public:
	explicit ScreenNetRoom( const CStdString &sName );
	~ScreenNetRoom() override;
	void Init() override;
	void Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI ) override;
	void HandleScreenMessage( ScreenMessage sm ) override;
	void TweenOffScreen() override;

	void MenuLeft( PlayerNumber pn ) override { m_RoomWheel.Move( -1 ); }
	void MenuRight( PlayerNumber pn ) override { m_RoomWheel.Move( +1 ); }
	void MenuStart( PlayerNumber pn ) override;
	void MenuBack( PlayerNumber pn ) override;
	using ScreenNetSelectBase::MenuLeft;
	using ScreenNetSelectBase::MenuRight;
	using ScreenNetSelectBase::MenuStart;
	using ScreenNetSelectBase::MenuBack;

	// For tests and tools.
	RoomWheel &GetWheel() { return m_RoomWheel; }
	const BitmapText &GetTitle() const { return m_textTitle; }
	const std::vector<NetProtocol::RoomEntry> &GetRooms() const { return m_vRooms; }
	int GetSelectedRoom() const { return m_iRoomPlace; }

private:
	void UpdateRoomsList();

	RageSound m_soundChangeSel;
	Actor *m_pTitleBG = nullptr;
	BitmapText m_textTitle;
	RoomWheel m_RoomWheel;
	std::vector<NetProtocol::RoomEntry> m_vRooms;
	int m_iRoomPlace = 0;
	CStdString m_sNewRoomName, m_sNewRoomDesc;
};

#endif
