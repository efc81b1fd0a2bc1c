#pragma once
// The link client windows' own texts (titles, captions, column titles, menus), as GBK.

#include <string>

namespace goods::linkclient {

struct WindowTexts {
    std::string mainTitle;           // Quenvo实时
    std::string accountGroup;        // 我的账号
    std::string pointsButton;        // 查询积分
    std::string recordsButton;       // 查询记录
    std::string settingsButton;      // 设置
    std::string exportButton;        // 导出数据
    std::string linksGroup;          // 需要解析链接(右键粘贴链接)
    std::string startButton;         // 开始工作
    std::string stopButton;          // 暂停工作
    std::string serialTitle;         // 序号
    std::string goodsIdTitle;        // 商品id
    std::string statusTitle;         // 状态
    std::string linksMenu;           // 导入链接
    std::string pasteEntry;          // 粘贴链接
    std::string clearEntry;          // 清空
    std::string deleteEntry;         // 删除本行
    std::string resumeEntry;         // 继续未完成
    std::string switchAccountEntry;  // 切换账号
    std::string closeQuestion;       // 是否关闭
    std::string recordsTitle;        // 记录
    std::string queueTitle;          // 排队状态
    std::string timeTitle;           // 时间
    std::string batchTitle;          // 批次编号
    std::string loadingLabel;        // 数据加载中_
    std::string recordsMenu;         // 操作
    std::string copyBatchEntry;      // 复制 批次编号
    std::string recordsFilterHint;   // 按商品id或批次编号筛选
    std::string exportTitle;         // 导出数据(在记录 可查看批次编号)
    std::string batchPrompt;         // 请输入批次编号：
    std::string exportStartButton;   // 导出
    std::string convertAfterExport;  // 导出后转换
    std::string signInTitle;         // 登录
    std::string accountLabel;        // 账号：
    std::string passwordLabel;       // 密码：
    std::string rememberAccount;     // 记住账号
    std::string signInButton;        // 登录
    std::string cancelButton;        // 取消
    std::string settingsTitle;       // 设置
    std::string hostLabel;           // 服务器：
    std::string portLabel;           // 端口：
    std::string linkPrefixLabel;     // 链接前缀：
    std::string saveButton;          // 保存
    std::string noAccountNotice;     // 请输入账号和密码
    std::string badHostNotice;       // 服务器地址无效
    std::string badPortNotice;       // 端口无效（1 到 65535）
    std::string settingsSavedNotice; // 设置已保存
    std::string settingsNotSaved;    // 设置未能保存：
    std::string checkingAccount;     // 正在验证账号_
    std::string noServiceReply;      // 服务器无响应，请检查服务器和端口
};

const WindowTexts& windowTexts();

}  // namespace goods::linkclient
